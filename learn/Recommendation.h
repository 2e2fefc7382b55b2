#pragma once

#include "dsp/ParameterSnapshot.h"
#include "dsp/SmartBand.h"
#include "learn/VocalMeasurements.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace lirra::learn
{
class AppliedLoudness;

enum class ProposalKind : int
{
    EqBand = 0,
    HighPass = 1,
    DynamicBand = 2,
    DeEsser = 3,
    Compressor = 4,
    OutputGain = 5
};

// One line of the Learn panel: what would change and why.
struct Proposal
{
    ProposalKind kind = ProposalKind::EqBand;
    int index = 0;          // entry of eqBands or dynBands; 0 for the other kinds
    bool included = true;   // taken by Apply
    juce::String title;
    juce::String detail;
    juce::String reason;
};

struct DynBandProposal
{
    float freq = 1000.0f;   // Hz
    float q = 4.0f;
    float range = 2.0f;     // dB
    float sens = 0.55f;     // fraction
    float attack = 5.0f;    // ms
    float release = 120.0f; // ms
};

// The proposals of one Learn analysis and the settings Apply makes from them.
// Built once; read-only afterwards (the panel toggles `included` on its own copy).
struct Recommendation
{
    bool ok = false;
    juce::String note;
    VocalMeasurements measurements;  // balance deviations against the reference in use
    juce::String referenceName;      // the reference recording learned against; empty: the built-in balance
    std::vector<Proposal> proposals;

    float hpfHz = 0.0f;
    std::vector<SmartBand> eqBands;          // at most maxSmartBands
    std::vector<DynBandProposal> dynBands;   // at most 2

    // The de-esser proposal relaxes the running de-esser: only its range moves,
    // to dsRange; the other ds fields repeat its knobs.
    bool dsRelaxes = false;
    int dsMode = 1;
    float dsFreq = 6500.0f;
    float dsSens = 0.5f;    // fraction; the parameter is in %
    float dsRange = 4.0f;
    float dsAttack = 1.0f;
    float dsRelease = 80.0f;

    int cpMode = 0;
    float cpThresh = -20.0f;
    float cpRatio = 2.0f;
    float cpAttack = 10.0f;
    float cpRelease = 150.0f;
    float cpKnee = 8.0f;

    // The capture rendered as Apply would leave it at intensity 100 %, with the
    // Output at 0 dB: its integrated loudness and true peak. Not measured without
    // the render, or when nothing in it rose above the gates.
    bool loudnessMeasured = false;
    double loudnessAfterLufs = 0.0;
    float truePeakAfterDb = 0.0f;
    // The Output setting the loudness proposal makes, dB, and the warning it added to note.
    float outputGainDb = 0.0f;
    juce::String loudnessWarning;

    // What measured the loudness, and the capture it measured, kept while the result
    // is on offer so that another choice of proposals can be measured again.
    std::shared_ptr<AppliedLoudness> afterApply;
    std::shared_ptr<const std::vector<float>> capture;
    double captureRate = 0.0;
};

inline constexpr int maxDynBandProposals = 2;
} // namespace lirra::learn
