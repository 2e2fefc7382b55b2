#pragma once

#include "ui/EqGraphGeometry.h"
#include "ui/EqSource.h"
#include "ui/RepaintPacer.h"
#include "ui/SpectrumAnalyser.h"
#include "quillkit/Backdrop.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace lirra::ui
{
// The EQ panel's graph: the manual curve, the smart correction (dashed), a Learn
// recommendation (dotted), the dynamic bands' live cuts, the spectra before and
// after the equaliser and nine draggable band handles. Reads its source on the
// message thread; feeds its analysers from the engine's two taps while it is
// showing.
class EqGraph : public juce::Component, private juce::Timer
{
public:
    static constexpr int timerMs = 33;

    explicit EqGraph (EqSource& source);
    ~EqGraph() override;

    // Called with the band (0..8) a click selects.
    std::function<void (int)> onBandSelected;

    // The band the editor shows; clamped to 0..8, repainted only on a change.
    void setHighlightedBand (int band);
    int highlightedBand() const noexcept { return highlighted; }
    int hoveredBand() const noexcept { return hovered; }
    int draggedBand() const noexcept { return dragged; }
    // The band (0..8) whose handle is under a point, or -1.
    int bandAt (juce::Point<float> position) const;

    // The editor's timer hands over the dynamic bands' reductions (dB) taken from
    // the meters; each is held and falls by 0.5 dB per call.
    void holdDynamicActivity (float taken1, float taken2) noexcept;
    float dynamicActivity (int dynamicBand) const noexcept { return activity[static_cast<size_t> (dynamicBand & 1)]; }

    // The timer's work: sets the engine's analysis flag to whether the graph shows,
    // and while it does pulls both analysers and repaints what changed: the spectra
    // and the dynamic cuts at the moving layers' rate (RepaintPacer), anything else
    // on the tick it changes.
    void tick();

    bool isSpectrumAvailable() const noexcept { return spectrumAvailable; }
    const SpectrumAnalyser& analyserBefore() const noexcept { return analyserA; }
    const SpectrumAnalyser& analyserAfter() const noexcept { return analyserB; }

    // The rate the curves and spectra are drawn for: the host's, or 48000 Hz
    // while it is not known.
    double displaySampleRate() const noexcept;
    EqGraphGeometry geometry() const noexcept;

    juce::String titleText() const;
    juce::String readoutText() const;
    int repaintCount() const noexcept { return repaints; }
    // What the last repaint asked for: the whole graph, or on a tick that changed
    // nothing outside the plot (spectra and dynamic cuts only), the plot alone. A
    // tick that would draw nothing new (no audible spectrum, nothing moved) asks
    // for none.
    juce::Rectangle<int> lastRepaintArea() const noexcept { return repaintArea; }

    void paint (juce::Graphics& g) override;
    // The frame, grid and axis labels, cached under the curves and handles.
    const tvn::quill::Backdrop& backdrop() const noexcept { return still; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

protected:
    // Whether the graph can be seen on screen; tests without a display override it.
    virtual bool isShownOnScreen() const { return isShowing(); }

private:
    // Everything drawn outside the plot: the texts and the handles, which reach
    // over its edges.
    struct Surround
    {
        juce::String title, readout;
        std::array<juce::Point<float>, 9> handles {};
        std::array<int, 9> states {};
        bool operator== (const Surround& other) const
        {
            return title == other.title && readout == other.readout && handles == other.handles
                   && states == other.states;
        }
    };

    // Everything the plot is drawn from besides the spectra's bins.
    struct PlotInputs
    {
        std::vector<float> parameterValues;
        std::array<float, 1 + 4 * 4> correction {};
        const void* recommendation = nullptr;
        double sampleRate = 0.0;
        std::array<float, 2> activity {};
        bool spectrumAvailable = false;
        bool spectraVisible = false;
        // All but the moving layers: the dynamic cuts and the spectra.
        bool sameSettings (const PlotInputs& other) const
        {
            return parameterValues == other.parameterValues && correction == other.correction
                   && recommendation == other.recommendation && sampleRate == other.sampleRate
                   && spectrumAvailable == other.spectrumAvailable;
        }
    };

    void timerCallback() override { tick(); }
    void paintStill (juce::Graphics& g) const;
    void paintLive (tvn::quill::Backdrop::Frame& frame) const;
    Surround surround() const;
    PlotInputs plotInputs() const;
    void requestRepaint();
    void endDrag();
    static juce::String titleFor (bool smart, bool recommended);
    bool hasSmartCorrection() const;
    bool hasRecommendation() const;
    juce::RangedAudioParameter* parameter (const char* id) const;
    bool isBandEnabled (int band) const;

    EqSource& source;
    juce::AudioProcessorValueTreeState& parameters;
    SpectrumAnalyser analyserA, analyserB;
    const juce::Font labelFont; // gain and handle labels
    std::array<float, EqGraphGeometry::labelCount> handleLabelWidths {};  // measured once, with 4 px to spare
    bool spectrumAvailable = false;
    std::array<float, 2> activity {};
    int dragged = -1;
    int hovered = -1;
    int highlighted = 2;
    std::array<juce::RangedAudioParameter*, 2> dragGestures {};
    // Where the drag believes the pointer is: each step of the real one, a tenth of it
    // with Shift, so fine moves never jump.
    juce::Point<float> dragPosition, lastPointer;
    int repaints = 0;
    juce::Rectangle<int> repaintArea;
    Surround lastSurround;
    PlotInputs lastPlotInputs;
    RepaintPacer pacer;
    tvn::quill::Backdrop still { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqGraph)
};
} // namespace lirra::ui
