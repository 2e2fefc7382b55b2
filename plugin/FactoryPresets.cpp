/*
 * Holds the built-in presets as one table written in code. Each entry starts from a name, a
 * category and two texts, and chained calls then add the settings in which it differs; an entry
 * lists only what it wants to state. The table is built on the first request and afterwards handed
 * out by reference, so every caller reads the same unchanging list.
 */
#include "plugin/FactoryPresets.h"

namespace lirra
{
namespace
{
using tvn::presets::FactoryPreset;

// Choice values are indices: routing 1 = "De-ess > EQ > Comp", 2 = "EQ > Comp > De-ess";
// dsMode 0 Soft, 1 Natural, 2 Focused; cpMode 0 Intimate, 1 Balanced, 2 Forward.
std::vector<FactoryPreset> buildTable()
{
    // Settings are addressed by parameter id as text, so a misspelt id still compiles. Values are
    // plain ones, not normalised: "inHpf" 60 is in hertz, a switch is 1 for on, and a choice is
    // its index. Routing 2 in "Smooth Consonants" thus puts the de-esser last, as its text
    // promises. Several texts quote the numbers beneath them, such as "Telephone" with 400 Hz and
    // 3.4 kHz or "Breath Kept" with 1.6:1, so text and value have to change together. The braces
    // copy each finished entry into the vector, which requires FactoryPreset to remain copyable.
    return {
        FactoryPreset ("Default", "",
                       "",
                       ""),
        FactoryPreset ("Barely Touched", "Natural",
                       "Almost transparent: a gentle low-mid dip, light de-essing and slow, low-ratio levelling.",
                       "Well-recorded vocals that need very little")
            .set ("inHpfOn", 1.0f)
            .set ("inHpf", 60.0f)
            .bell (1, 260.0f, -1.0f, 0.8f)
            .set ("dsMode", 0.0f)
            .set ("dsRange", 3.0f)
            .set ("dsSens", 40.0f)
            .set ("cpThresh", -22.0f)
            .set ("cpRatio", 1.5f)
            .set ("cpKnee", 12.0f)
            .set ("cpAttack", 20.0f)
            .set ("cpRelease", 200.0f)
            .outputGain (-0.6f),
        FactoryPreset ("Close The Blinds", "Natural",
                       "Warm and intimate: a little low shelf, softened upper mids and top.",
                       "Close-miked soft vocals")
            .lowShelf (160.0f, 1.5f)
            .bell (2, 1800.0f, -1.0f, 0.9f)
            .highShelf (9000.0f, -2.0f)
            .set ("dsRange", 5.0f)
            .set ("cpThresh", -20.0f)
            .set ("cpRatio", 2.0f)
            .set ("cpAttack", 15.0f)
            .set ("cpRelease", 180.0f)
            .set ("cpKnee", 8.0f)
            .outputGain (0.6f),
        FactoryPreset ("Warm Conversation", "Natural",
                       "Rounded low mids, a slightly softer presence and gentle compression.",
                       "Spoken word, warm singer-songwriter vocals")
            .hpf (75.0f)
            .bell (1, 220.0f, 1.5f, 0.7f)
            .bell (3, 3200.0f, -1.5f, 1.2f)
            .set ("eqHighGain", -1.0f)
            .set ("dsRange", 4.0f)
            .set ("cpThresh", -22.0f)
            .set ("cpRatio", 2.2f)
            .set ("cpRelease", 140.0f)
            .outputGain (0.2f),
        FactoryPreset ("Natural Presence", "Natural",
                       "Clears mud, adds presence and air while staying natural.",
                       "Pop and acoustic lead vocals")
            .hpf (90.0f)
            .set ("b1Freq", 300.0f)
            .set ("b1Gain", -2.0f)
            .bell (3, 3500.0f, 2.0f, 0.8f)
            .highShelf (11000.0f, 1.5f)
            .set ("dsFreq", 6800.0f)
            .set ("dsRange", 6.0f)
            .set ("dsSens", 55.0f)
            .compressor (1, -20.0f, 2.5f, 10.0f, 120.0f)
            .outputGain (-0.6f),
        FactoryPreset ("Nocturnal Voice", "Atmospheric",
                       "Dark, smooth and close: softened upper mids and top, parallel compression.",
                       "Moody ballads, late-night vocals")
            .lowShelf (180.0f, 2.0f)
            .bell (2, 2500.0f, -2.0f, 0.8f)
            .highShelf (8000.0f, -3.0f)
            .set ("eqLpfOn", 1.0f)
            .set ("eqLpf", 12000.0f)
            .set ("dsMode", 0.0f)
            .set ("dsFreq", 6000.0f)
            .set ("dsRange", 4.0f)
            .set ("cpThresh", -24.0f)
            .set ("cpRatio", 2.0f)
            .set ("cpKnee", 12.0f)
            .set ("cpRelease", 300.0f)
            .set ("cpMix", 70.0f)
            .outputGain (1.0f),
        FactoryPreset ("Distant Intimacy", "Atmospheric",
                       "Thinner, filtered and compressed in parallel: a voice set slightly back.",
                       "Atmospheric and dream-pop vocals")
            .hpf (140.0f)
            .bell (1, 400.0f, -2.0f, 0.7f)
            .bell (2, 1800.0f, 1.5f, 0.7f)
            .set ("eqLpfOn", 1.0f)
            .set ("eqLpf", 9000.0f)
            .set ("dsMode", 0.0f)
            .set ("dsRange", 3.0f)
            .set ("cpThresh", -28.0f)
            .set ("cpRatio", 3.0f)
            .set ("cpRelease", 250.0f)
            .set ("cpMix", 60.0f)
            .outputGain (0.7f),
        FactoryPreset ("Soft Focus", "Atmospheric",
                       "Upper mids softened by a static and a dynamic cut, a little air on top.",
                       "Bright or harsh singers")
            .bell (2, 2800.0f, -2.5f, 0.6f)
            .highShelf (14000.0f, 1.0f)
            .set ("d2On", 1.0f)
            .set ("d2Freq", 3200.0f)
            .set ("d2Range", 3.0f)
            .set ("dsRange", 6.0f)
            .set ("dsSens", 60.0f)
            .set ("cpThresh", -22.0f)
            .set ("cpRatio", 2.2f)
            .outputGain (0.9f),
        FactoryPreset ("Skin Deep", "Atmospheric",
                       "Detailed and airy: lighter low end, focused de-essing, slow compression.",
                       "Breathy, close vocals")
            .lowShelf (200.0f, -1.5f)
            .bell (3, 5000.0f, 1.5f, 0.7f)
            .highShelf (12000.0f, 2.0f)
            .set ("dsMode", 2.0f)
            .set ("dsFreq", 7500.0f)
            .set ("dsRange", 7.0f)
            .set ("dsSens", 55.0f)
            .set ("cpThresh", -26.0f)
            .set ("cpRatio", 1.8f)
            .set ("cpAttack", 25.0f)
            .set ("cpRelease", 200.0f)
            .outputGain (-0.6f),
        FactoryPreset ("Balanced Vocal", "Controlled",
                       "All-round mix-ready chain: cleaned lows, controlled mids, steady compression.",
                       "Lead vocals in most genres")
            .hpf (85.0f)
            .set ("b1Freq", 300.0f)
            .set ("b1Gain", -2.0f)
            .bell (2, 2500.0f, -1.0f, 1.5f)
            .set ("b3Freq", 5000.0f)
            .set ("b3Gain", 1.0f)
            .set ("dsRange", 6.0f)
            .compressor (1, -20.0f, 3.0f, 8.0f, 120.0f)
            .set ("cpAuto", 1.0f)
            .outputGain (-0.2f),
        FactoryPreset ("Forward Without Harshness", "Controlled",
                       "De-ess first, then a forward EQ with a dynamic cut on harsh 3.3 kHz peaks.",
                       "Vocals that must cut through a dense mix")
            .set ("routing", 1.0f)
            .hpf (100.0f)
            .set ("b1Freq", 350.0f)
            .set ("b1Gain", -2.5f)
            .bell (2, 1500.0f, 1.5f, 0.8f)
            .bell (3, 3800.0f, -1.0f, 2.0f)
            .set ("d1On", 1.0f)
            .set ("d1Freq", 3300.0f)
            .set ("d1Range", 4.0f)
            .set ("d1Sens", 60.0f)
            .set ("dsMode", 2.0f)
            .set ("dsFreq", 6500.0f)
            .set ("dsRange", 7.0f)
            .compressor (2, -20.0f, 3.5f, 6.0f, 100.0f)
            .set ("cpAuto", 1.0f)
            .outputGain (0.2f),
        FactoryPreset ("Gentle Levelling", "Controlled",
                       "Slow, soft-knee levelling with little tonal change.",
                       "Dynamic performances, narration")
            .bell (1, 250.0f, -1.0f, 0.8f)
            .set ("dsMode", 0.0f)
            .set ("dsRange", 3.0f)
            .set ("cpMode", 1.0f)
            .set ("cpThresh", -26.0f)
            .set ("cpRatio", 2.5f)
            .set ("cpKnee", 10.0f)
            .set ("cpAttack", 20.0f)
            .set ("cpRelease", 250.0f)
            .set ("cpAuto", 1.0f)
            .outputGain (0.0f),
        FactoryPreset ("Smooth Consonants", "Controlled",
                       "Heavy, precise de-essing after the compressor plus a dynamic 4.5 kHz cut.",
                       "Sibilant singers, bright microphones")
            .set ("routing", 2.0f)
            .set ("eqHighGain", -1.0f)
            .dynamicBand (2, 4500.0f, 3.0f, 4.0f, 55.0f)
            .set ("dsMode", 2.0f)
            .set ("dsFreq", 6200.0f)
            .set ("dsRange", 9.0f)
            .set ("dsSens", 65.0f)
            .set ("dsRelease", 60.0f)
            .set ("cpThresh", -22.0f)
            .set ("cpRatio", 2.0f)
            .outputGain (0.5f),
        FactoryPreset ("Dark Velvet", "Creative",
                       "Very warm and dark, softly compressed.",
                       "Low, breathy vocals; vintage character")
            .lowShelf (140.0f, 3.0f)
            .bell (2, 2200.0f, -3.0f, 0.7f)
            .highShelf (7000.0f, -4.0f)
            .set ("eqLpfOn", 1.0f)
            .set ("eqLpf", 9500.0f)
            .set ("dsMode", 0.0f)
            .set ("dsRange", 5.0f)
            .set ("cpThresh", -26.0f)
            .set ("cpRatio", 3.0f)
            .set ("cpKnee", 12.0f)
            .set ("cpRelease", 350.0f)
            .set ("cpMix", 80.0f)
            .outputGain (2.0f),
        FactoryPreset ("Radio Whisper", "Creative",
                       "Band-limited, mid-pushed and squashed: an old radio voice.",
                       "Intros, breakdowns, vocal effects")
            .hpf (300.0f)
            .set ("eqLpfOn", 1.0f)
            .set ("eqLpf", 4500.0f)
            .set ("b1Freq", 600.0f)
            .set ("b1Gain", -2.0f)
            .bell (2, 1800.0f, 4.0f, 1.2f)
            .set ("dsRange", 4.0f)
            .compressor (2, -30.0f, 6.0f, 3.0f, 80.0f)
            .set ("cpAuto", 1.0f)
            .outputGain (4.8f),
        FactoryPreset ("Midnight Confession", "Creative",
                       "Warm lows, softened presence, heavy parallel compression.",
                       "Whispered and very quiet vocals")
            .set ("routing", 2.0f)
            .bell (1, 180.0f, 2.0f, 0.9f)
            .set ("b3Freq", 3000.0f)
            .set ("b3Gain", -2.0f)
            .highShelf (13000.0f, 1.5f)
            .set ("dsMode", 0.0f)
            .set ("dsRange", 4.0f)
            .set ("cpThresh", -32.0f)
            .set ("cpRatio", 4.0f)
            .set ("cpAttack", 30.0f)
            .set ("cpRelease", 400.0f)
            .set ("cpMix", 45.0f)
            .outputGain (0.4f),
        FactoryPreset ("Fragile Signal", "Creative",
                       "Thin, filtered and fast-compressed with a dynamic boxiness cut.",
                       "Lo-fi and experimental vocals")
            .hpf (180.0f)
            .bell (1, 500.0f, -3.0f, 0.7f)
            .bell (3, 2600.0f, 3.0f, 1.5f)
            .set ("eqLpfOn", 1.0f)
            .set ("eqLpf", 7000.0f)
            .dynamicBand (1, 1200.0f, 2.0f, 6.0f, 70.0f)
            .set ("dsMode", 2.0f)
            .set ("dsRange", 8.0f)
            .compressor (2, -30.0f, 5.0f, 1.0f, 60.0f)
            .set ("cpMix", 70.0f)
            .outputGain (3.9f),
        FactoryPreset ("Studio Neutral", "Natural",
                       "A clean starting point: rumble filter, a small low-mid dip, moderate de-essing and 2:1 levelling.",
                       "Any well-recorded vocal before further processing")
            .set ("inHpfOn", 1.0f)
            .set ("inHpf", 70.0f)
            .bell (1, 250.0f, -1.0f, 1.0f)
            .deEsser (1, 6500.0f, 50.0f, 5.0f)
            .compressor (0, -20.0f, 2.0f, 15.0f, 150.0f)
            .outputGain (0.1f),
        FactoryPreset ("Acoustic Session", "Natural",
                       "Warm body, gentle presence and air, soft-knee compression.",
                       "Singer-songwriter vocals with acoustic guitar")
            .hpf (80.0f)
            .lowShelf (150.0f, 1.0f)
            .bell (3, 4000.0f, 1.0f, 0.8f)
            .highShelf (12000.0f, 1.0f)
            .deEsser (1, 6500.0f, 50.0f, 5.0f)
            .compressor (0, -22.0f, 1.8f, 20.0f, 180.0f)
            .set ("cpKnee", 10.0f)
            .outputGain (-0.6f),
        FactoryPreset ("Breath Kept", "Natural",
                       "Light-touch processing that keeps breaths and air: soft de-essing, slow 1.6:1 compression.",
                       "Intimate performances where the breaths are part of the take")
            .highShelf (10000.0f, 1.5f)
            .deEsser (0, 6000.0f, 35.0f, 3.0f)
            .compressor (0, -24.0f, 1.6f, 30.0f, 220.0f)
            .outputGain (-1.1f),
        FactoryPreset ("Pop Polish", "Controlled",
                       "Bright, upfront and even: low-mid cut, presence and air, firm compression with auto makeup.",
                       "Modern pop lead vocals")
            .hpf (90.0f)
            .bell (1, 300.0f, -2.0f, 1.0f)
            .bell (3, 3200.0f, 1.5f, 0.9f)
            .highShelf (12000.0f, 2.5f)
            .deEsser (2, 6800.0f, 55.0f, 8.0f)
            .compressor (1, -22.0f, 4.0f, 5.0f, 90.0f)
            .set ("cpAuto", 1.0f)
            .outputGain (-0.4f),
        FactoryPreset ("Rock Lead", "Controlled",
                       "Mid-forward and dense: fast, strong compression so the voice sits on top of guitars.",
                       "Rock and alternative lead vocals")
            .hpf (100.0f)
            .bell (1, 400.0f, -2.0f, 1.0f)
            .bell (2, 1200.0f, 2.0f, 0.9f)
            .highShelf (8000.0f, 1.0f)
            .deEsser (1, 6500.0f, 50.0f, 6.0f)
            .compressor (2, -24.0f, 5.0f, 3.0f, 80.0f)
            .set ("cpAuto", 1.0f)
            .outputGain (0.3f),
        FactoryPreset ("Tight Rap", "Controlled",
                       "Clear, punchy and consistent: fast compression, presence lift, dynamic control of chest boom.",
                       "Rap and spoken-rhythm vocals")
            .hpf (100.0f)
            .bell (1, 250.0f, -1.5f, 1.0f)
            .bell (3, 3500.0f, 2.0f, 1.0f)
            .dynamicBand (1, 300.0f, 2.0f, 4.0f, 55.0f)
            .deEsser (2, 7000.0f, 55.0f, 7.0f)
            .compressor (2, -26.0f, 4.5f, 2.0f, 60.0f)
            .set ("cpAuto", 1.0f)
            .outputGain (1.2f),
        FactoryPreset ("Ballad Control", "Controlled",
                       "Warm, smooth and steady for long sustained notes.",
                       "Slow ballads, held notes, wide dynamics")
            .bell (1, 220.0f, 1.0f, 0.8f)
            .highShelf (12000.0f, 1.5f)
            .deEsser (0, 6000.0f, 50.0f, 5.0f)
            .compressor (0, -28.0f, 3.0f, 20.0f, 250.0f)
            .set ("cpKnee", 12.0f)
            .set ("cpAuto", 1.0f)
            .outputGain (-0.4f),
        FactoryPreset ("Harsh Singer Fix", "Controlled",
                       "Targets harshness: a dynamic 3 kHz cut, a static upper-mid dip and focused de-essing.",
                       "Piercing voices, bright condenser microphones")
            .bell (3, 2500.0f, -1.5f, 1.5f)
            .dynamicBand (2, 3000.0f, 2.5f, 6.0f, 65.0f)
            .deEsser (2, 6500.0f, 55.0f, 8.0f)
            .compressor (1, -22.0f, 3.0f, 10.0f, 140.0f)
            .set ("cpAuto", 1.0f)
            .outputGain (0.3f),
        FactoryPreset ("Podcast Voice", "Podcast & Spoken",
                       "Full, clear and level: low warmth, presence, firm compression with a sidechain high-pass.",
                       "Podcasts, interviews, voice-over")
            .set ("inHpfOn", 1.0f)
            .set ("inHpf", 80.0f)
            .hpf (90.0f)
            .lowShelf (150.0f, 1.0f)
            .bell (1, 350.0f, -2.0f, 1.0f)
            .bell (3, 3000.0f, 2.0f, 1.0f)
            .deEsser (1, 6500.0f, 50.0f, 7.0f)
            .compressor (1, -24.0f, 3.5f, 8.0f, 120.0f)
            .set ("cpScHpf", 120.0f)
            .set ("cpAuto", 1.0f)
            .outputGain (-0.2f),
        FactoryPreset ("Audiobook", "Podcast & Spoken",
                       "Natural, relaxed narration with gentle, even levelling.",
                       "Long-form narration, audiobooks")
            .hpf (80.0f)
            .bell (1, 300.0f, -1.5f, 1.0f)
            .bell (3, 4000.0f, 1.0f, 1.0f)
            .deEsser (0, 6000.0f, 50.0f, 6.0f)
            .compressor (0, -26.0f, 2.5f, 15.0f, 200.0f)
            .set ("cpAuto", 1.0f)
            .outputGain (-0.8f),
        FactoryPreset ("Broadcast", "Podcast & Spoken",
                       "Dense, bright radio-style voice: big low end, presence, fast heavy compression.",
                       "Announcements, radio-style voice-over")
            .hpf (100.0f)
            .lowShelf (120.0f, 2.0f)
            .bell (2, 2500.0f, 1.5f, 1.0f)
            .highShelf (10000.0f, 2.0f)
            .deEsser (2, 7000.0f, 60.0f, 8.0f)
            .compressor (2, -28.0f, 6.0f, 2.0f, 70.0f)
            .set ("cpAuto", 1.0f)
            .outputGain (1.8f),
        FactoryPreset ("Room Tamer", "Podcast & Spoken",
                       "Dynamic cuts for boxy room resonance and nasal peaks, only when they appear.",
                       "Voices recorded in small, untreated rooms")
            .hpf (120.0f)
            .dynamicBand (1, 350.0f, 1.5f, 6.0f, 60.0f)
            .dynamicBand (2, 2800.0f, 3.0f, 3.0f, 50.0f)
            .deEsser (1, 6500.0f, 50.0f, 6.0f)
            .compressor (1, -22.0f, 2.5f, 10.0f, 140.0f)
            .set ("cpAuto", 1.0f)
            .outputGain (-0.1f),
        FactoryPreset ("Backing Stack", "Backing & Harmony",
                       "Thinner, darker and heavily de-essed so stacked parts sit behind the lead.",
                       "Doubles, stacks, gang vocals")
            .hpf (150.0f)
            .bell (1, 300.0f, -3.0f, 1.0f)
            .highShelf (12000.0f, -1.0f)
            .deEsser (2, 6500.0f, 65.0f, 10.0f)
            .compressor (1, -26.0f, 4.0f, 10.0f, 150.0f)
            .set ("cpAuto", 1.0f)
            .outputGain (1.1f),
        FactoryPreset ("Airy Harmony", "Backing & Harmony",
                       "Light and airy, with the lows trimmed and the top lifted.",
                       "High harmonies, ooh and aah parts")
            .hpf (160.0f)
            .bell (1, 400.0f, -2.0f, 1.0f)
            .highShelf (14000.0f, 3.0f)
            .deEsser (1, 7000.0f, 55.0f, 8.0f)
            .compressor (0, -24.0f, 2.5f, 15.0f, 180.0f)
            .outputGain (0.2f),
        FactoryPreset ("Choir Blend", "Backing & Harmony",
                       "Smooth and soft-edged, parallel-compressed for blending many voices.",
                       "Choirs, group vocals, layered pads of voices")
            .hpf (120.0f)
            .bell (2, 2000.0f, -1.5f, 1.0f)
            .highShelf (9000.0f, -1.0f)
            .deEsser (0, 6000.0f, 50.0f, 6.0f)
            .compressor (0, -24.0f, 2.0f, 20.0f, 200.0f)
            .set ("cpKnee", 12.0f)
            .set ("cpMix", 80.0f)
            .outputGain (-0.1f),
        FactoryPreset ("Velvet Haze", "Atmospheric",
                       "Warm, hazy and dark, with low-passed top and parallel compression.",
                       "Dream-pop and trip-hop vocals")
            .lowShelf (180.0f, 2.5f)
            .bell (2, 3000.0f, -2.5f, 0.6f)
            .set ("eqLpfOn", 1.0f)
            .set ("eqLpf", 10000.0f)
            .deEsser (0, 6000.0f, 50.0f, 5.0f)
            .compressor (0, -28.0f, 3.0f, 20.0f, 400.0f)
            .set ("cpMix", 65.0f)
            .outputGain (1.1f),
        FactoryPreset ("Close Whisper", "Atmospheric",
                       "Very close and detailed: air and breath lifted, sibilance strongly controlled.",
                       "Whispered and ASMR-like vocals")
            .hpf (70.0f)
            .lowShelf (120.0f, 1.0f)
            .bell (3, 6000.0f, 2.0f, 1.0f)
            .highShelf (14000.0f, 2.0f)
            .deEsser (2, 7000.0f, 70.0f, 10.0f)
            .compressor (0, -34.0f, 2.0f, 30.0f, 300.0f)
            .outputGain (1.1f),
        FactoryPreset ("Night Drive Vocal", "Atmospheric",
                       "Mid-focused and softened on top, partly parallel-compressed.",
                       "Synth-pop and cinematic vocals")
            .hpf (110.0f)
            .bell (1, 350.0f, -2.0f, 1.0f)
            .bell (2, 1600.0f, 2.0f, 0.8f)
            .highShelf (8000.0f, -2.0f)
            .deEsser (1, 6500.0f, 50.0f, 6.0f)
            .compressor (2, -26.0f, 3.5f, 6.0f, 120.0f)
            .set ("cpMix", 75.0f)
            .outputGain (1.1f),
        FactoryPreset ("Dream Pop Vocal", "Atmospheric",
                       "Airy and soft: low mids cleaned, top lifted, slow gentle compression.",
                       "Dream-pop and shoegaze lead vocals before reverb")
            .hpf (120.0f)
            .bell (1, 300.0f, -2.0f, 1.0f)
            .highShelf (12000.0f, 2.5f)
            .deEsser (0, 6500.0f, 55.0f, 6.0f)
            .compressor (0, -26.0f, 2.5f, 20.0f, 300.0f)
            .outputGain (-0.6f),
        FactoryPreset ("Telephone", "Creative",
                       "Narrow 400 Hz to 3.4 kHz band with a mid push and hard compression.",
                       "Phone-call effects, intros")
            .hpf (400.0f)
            .set ("eqLpfOn", 1.0f)
            .set ("eqLpf", 3400.0f)
            .bell (2, 1500.0f, 5.0f, 1.0f)
            .deEsser (1, 6500.0f, 50.0f, 3.0f)
            .compressor (2, -30.0f, 8.0f, 1.0f, 50.0f)
            .set ("cpAuto", 1.0f)
            .outputGain (4.3f),
        FactoryPreset ("Megaphone", "Creative",
                       "Even narrower, honking midrange, slammed by the compressor.",
                       "Shouted effects, vocal hooks")
            .hpf (400.0f)
            .set ("eqLpfOn", 1.0f)
            .set ("eqLpf", 4000.0f)
            .bell (2, 2000.0f, 7.0f, 1.5f)
            .dynamicBand (1, 1000.0f, 2.5f, 6.0f, 70.0f)
            .deEsser (1, 6500.0f, 50.0f, 3.0f)
            .compressor (2, -32.0f, 10.0f, 0.5f, 40.0f)
            .set ("cpAuto", 1.0f)
            .outputGain (5.1f),
        FactoryPreset ("Lo-Fi Tape Voice", "Creative",
                       "Dull, warm, squashed: like a voice from an old cassette.",
                       "Lo-fi hip-hop hooks, nostalgic interludes")
            .hpf (120.0f)
            .set ("eqLpfOn", 1.0f)
            .set ("eqLpf", 7500.0f)
            .lowShelf (200.0f, 2.0f)
            .bell (3, 3500.0f, -2.0f, 1.0f)
            .deEsser (0, 6000.0f, 50.0f, 4.0f)
            .compressor (0, -30.0f, 5.0f, 10.0f, 300.0f)
            .set ("cpMix", 70.0f)
            .outputGain (1.6f),
        FactoryPreset ("Shoegaze Buried", "Creative",
                       "Soft, dark and low-passed, so the voice melts into the guitars.",
                       "Shoegaze vocals sitting inside a wall of sound")
            .hpf (180.0f)
            .bell (2, 1000.0f, -2.0f, 0.7f)
            .bell (3, 2500.0f, -3.0f, 0.8f)
            .set ("eqLpfOn", 1.0f)
            .set ("eqLpf", 6500.0f)
            .deEsser (0, 6000.0f, 50.0f, 5.0f)
            .compressor (0, -30.0f, 4.0f, 15.0f, 300.0f)
            .set ("cpMix", 60.0f)
            .outputGain (3.3f)
    };
}
} // namespace

// The order is that of the table, with "Default" first; it has empty texts and adds no settings of
// its own. Entries of one category do not stand together: "Natural" opens the list and returns
// after the first "Creative" ones, so grouping needs a look at each entry's category, spelt
// exactly the same every time. An entry inserted in the middle moves the index of all those behind
// it, which matters to anything that remembers a preset by position. Every entry but "Default"
// closes with its own output gain, from -1.1 to 5.1.
const std::vector<tvn::presets::FactoryPreset>& factoryPresets()
{
    // A local static is built by the first call and only once, even if several threads arrive
    // together; the language makes the others wait. That first call pays for creating all the
    // strings, later ones just return the reference. As the vector is const and never grows,
    // references and pointers to its entries stay valid until the program's statics are destroyed
    // at exit.
    static const std::vector<FactoryPreset> table = buildTable();
    return table;
}
} // namespace lirra
