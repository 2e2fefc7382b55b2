// The editor in a real window (under Xvfb on a machine without a display), with a
// thread playing a sung passage through processBlock in real time, as a host does.
//
//   editor_window cpu [SECONDS] [PANEL] [SCALE]
//       Plays for SECONDS (default 20) without an editor, then as long with the
//       editor open on PANEL (default 1, EQ) at the window size SCALE (default 1),
//       pumping the message loop, and prints the process's CPU time for each, the
//       message thread's, and the difference as the editor's cost in % of one core.
//   editor_window frames [COUNT] [PANEL] [SCALE]
//       The same window, but driven step by step without the message loop: each
//       frame plays 33 ms of the passage, runs the editor's and the views' timer
//       steps and paints what they asked for. Prints the message thread's CPU
//       milliseconds per frame. The frames are repeatable, so instruction counts
//       (valgrind --tool=callgrind --toggle-collect='*editorFrame*') compare
//       changes on a busy machine.
//   editor_window shots FOLDER
//       Opens every panel and a few EQ bands, lets each run for a moment with the
//       voice playing, and saves what the window shows as PNG files in FOLDER.

#include "plugin/LirraProcessor.h"
#include "support/AnalysisSignals.h"
#include "support/Signals.h"
#include "ui/LirraEditor.h"
#include "ui/PanelForSlot.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Without a window manager the framework provokes harmless errors (BadAtom);
// Xlib's default handler would end the process on the first.
int ignoreXError (Display*, XErrorEvent*) { return 0; }

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return static_cast<double> (t.tv_sec) + 1.0e-6 * static_cast<double> (t.tv_usec); };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + 1.0e-9 * static_cast<double> (t.tv_nsec);
}

// The sung passage both players loop: 12 s with sibilants.
std::vector<float> sungPassage()
{
    lirra::test::VoicePlan plan;
    plan.seconds = 12.0;
    plan.levelDb = -16.0f;
    plan.sibilantFirst = 0.6;
    plan.sibilantEvery = 1.3;
    plan.sibilantDb = -18.0f;
    return lirra::test::vocalPassage (plan);
}

// Plays the passage in a loop, one block every 512 samples of real time, or as fast
// as it can while `flatOut` is set (to let a Learn capture finish quickly).
class Playback
{
public:
    explicit Playback (lirra::LirraProcessor& p) : processor (p)
    {
        thread = std::thread ([this] { run(); });
    }

    ~Playback()
    {
        running = false;
        thread.join();
    }

    std::atomic<bool> flatOut { false };
    double cpuSeconds() const noexcept { return cpu.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::nanoseconds (static_cast<long long> (1.0e9 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();
        size_t position = 0;
        while (running)
        {
            lirra::test::fillLooped (voice, position, buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);
            processor.processBlock (buffer, midi);
            cpu = threadCpuSeconds();

            next += period;
            if (flatOut)
                next = std::chrono::steady_clock::now();
            else
                std::this_thread::sleep_until (next);
        }
    }

    lirra::LirraProcessor& processor;
    std::vector<float> voice = sungPassage();
    std::atomic<bool> running { true };
    std::atomic<double> cpu { 0.0 };
    std::thread thread;
};

// A plain top-level window around the editor, as a host's plug-in window.
struct Window : juce::DocumentWindow
{
    explicit Window (juce::AudioProcessorEditor& editor)
        : juce::DocumentWindow ("Quillmere Lirra", juce::Colours::black, 0, true)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&editor, true);
        setResizable (editor.isResizable(), false);
        setTopLeftPosition (0, 0);
        setVisible (true);
    }
};

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void prepare (lirra::LirraProcessor& processor)
{
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

int measureCpu (double seconds, int panel, float scale)
{
    lirra::LirraProcessor processor;
    prepare (processor);
    Playback playback (processor);
    const auto ms = static_cast<int> (seconds * 1000.0);

    // Audio alone, the message loop idle.
    pump (500);
    auto process0 = processCpuSeconds(), message0 = threadCpuSeconds(), audio0 = playback.cpuSeconds();
    pump (ms);
    const auto alone = processCpuSeconds() - process0;
    const auto audioAlone = playback.cpuSeconds() - audio0;
    const auto messageAlone = threadCpuSeconds() - message0;

    // The editor open on the panel.
    auto editor = std::make_unique<lirra::LirraEditor> (processor);
    editor->setUserScale (scale);
    editor->showPanel (panel);
    auto window = std::make_unique<Window> (*editor);
    XSetErrorHandler (ignoreXError);
    pump (1500);  // first paints, the artwork rendered

    process0 = processCpuSeconds(), message0 = threadCpuSeconds(), audio0 = playback.cpuSeconds();
    pump (ms);
    const auto open = processCpuSeconds() - process0;
    const auto audioOpen = playback.cpuSeconds() - audio0;
    const auto messageOpen = threadCpuSeconds() - message0;

    window = nullptr;
    editor = nullptr;

    const auto percent = [seconds] (double cpu) { return 100.0 * cpu / seconds; };
    std::printf ("panel %d, window %.0f %%, %.0f s each\n", panel, 100.0 * scale, seconds);
    std::printf ("audio alone:  process %.2f %%  (audio thread %.2f %%, message thread %.2f %%)\n", percent (alone),
                 percent (audioAlone), percent (messageAlone));
    std::printf ("editor open:  process %.2f %%  (audio thread %.2f %%, message thread %.2f %%)\n", percent (open),
                 percent (audioOpen), percent (messageOpen));
    std::printf ("editor cost:  %.2f %% of one core\n", percent (open - alone));
    return 0;
}

// Plays the passage in the calling thread, as many blocks as fit in the time.
class SteppedPlayback
{
public:
    explicit SteppedPlayback (lirra::LirraProcessor& p) : processor (p), buffer (2, blockSize) {}

    void play (double seconds)
    {
        owed += seconds * sampleRate;
        for (; owed >= blockSize; owed -= blockSize)
        {
            lirra::test::fillLooped (voice, position, buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);
            processor.processBlock (buffer, midi);
        }
    }

private:
    lirra::LirraProcessor& processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::vector<float> voice = sungPassage();
    size_t position = 0;
    double owed = 0.0;
};

// One frame of the open editor: the timer steps of the editor and of the views
// with timers of their own, then the paint of everything they asked to repaint.
// Not inlined, so a profiler can count it alone.
__attribute__ ((noinline)) void editorFrame (lirra::LirraEditor& editor, juce::ComponentPeer& peer)
{
    editor.tick();
    editor.eqGraph().tick();
    editor.deEssBandView().tick();
    peer.performAnyPendingRepaintsNow();
}

// The framework's connection to the X server among the descriptors its event loop
// watches: the one local socket with a named peer (its own message queue is an
// unnamed socket pair).
int xServerDescriptor()
{
    for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
    {
        sockaddr_un peer {};
        socklen_t length = sizeof (peer);
        if (getpeername (fd, reinterpret_cast<sockaddr*> (&peer), &length) == 0 && peer.sun_family == AF_UNIX
            && (peer.sun_path[0] != 0 || peer.sun_path[1] != 0))  // a path, or an abstract name
            return fd;
    }
    return -1;
}

// Handles what the X server sent back, the completion of the last frame's image
// transfer among it, without running the message loop (no timer fires). The
// framework's handler flushes the requests still buffered, so it runs first.
void settleWindow (int fd)
{
    pollfd request { fd, POLLIN, 0 };
    do
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
    while (poll (&request, 1, 20) > 0);
}

int measureFrames (int frames, int panel, float scale)
{
    lirra::LirraProcessor processor;
    prepare (processor);
    SteppedPlayback playback (processor);

    auto editor = std::make_unique<lirra::LirraEditor> (processor);
    editor->setUserScale (scale);
    editor->showPanel (panel);
    auto window = std::make_unique<Window> (*editor);
    XSetErrorHandler (ignoreXError);
    pump (500);  // mapped, first paint, the artwork rendered
    auto* peer = window->getPeer();
    const auto fd = xServerDescriptor();
    if (peer == nullptr || fd < 0)
        return 1;

    const auto frameSeconds = lirra::LirraEditor::timerMs / 1000.0;
    for (int i = 0; i < 60; ++i)  // histories full, spectra up
    {
        playback.play (frameSeconds);
        editorFrame (*editor, *peer);
        settleWindow (fd);
    }

    double cpu = 0.0;
    for (int i = 0; i < frames; ++i)
    {
        playback.play (frameSeconds);
        const auto start = threadCpuSeconds();
        editorFrame (*editor, *peer);
        cpu += threadCpuSeconds() - start;
        settleWindow (fd);
    }

    window = nullptr;
    editor = nullptr;
    const auto ms = 1000.0 * cpu / frames;
    std::printf ("panel %d, window %.0f %%, %d frames\n", panel, 100.0 * scale, frames);
    std::printf ("frame:  %.3f ms  (%.1f %% of one core at one frame per %d ms)\n", ms,
                 100.0 * ms / lirra::LirraEditor::timerMs, lirra::LirraEditor::timerMs);
    return 0;
}

bool save (juce::Component& what, const juce::File& file, float scale = 1.0f)
{
    const auto image = what.createComponentSnapshot (what.getLocalBounds(), true, scale);
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

int takeScreenshots (const juce::File& folder)
{
    folder.createDirectory();
    lirra::LirraProcessor processor;
    prepare (processor);
    for (const auto& [id, value] : { std::pair { "d1On", 1.0f }, std::pair { "cpAuto", 1.0f },
                                     std::pair { "b2Gain", -3.0f }, std::pair { "eqHighGain", 2.5f } })
        processor.setParameterPlain (id, value);
    Playback playback (processor);

    auto editor = std::make_unique<lirra::LirraEditor> (processor);
    auto window = std::make_unique<Window> (*editor);
    XSetErrorHandler (ignoreXError);
    pump (1500);

    int failures = 0;
    const auto shoot = [&] (const juce::String& name, int waitMs, float scale = 1.0f) {
        pump (waitMs);
        // Taken while the voice sings, not in a pause between phrases.
        for (int i = 0; i < 100 && editor->inputMeter().largestDisplayedLevel() < -24.0f; ++i)
            pump (20);
        const auto file = folder.getChildFile (name + ".png");
        if (save (*editor, file, scale))
            std::printf ("%s\n", file.getFullPathName().toRawUTF8());
        else
            ++failures;
    };

    // A Learn analysis of the passage first, played flat out: the proposals bring
    // the Learn panel to the front.
    processor.setLearnSeconds (10.0);
    processor.startLearn();
    pump (300);
    shoot ("learn-listening", 1200);
    playback.flatOut = true;
    for (int i = 0; i < 200 && processor.learnStatus() != lirra::learn::LearnStatus::ResultReady; ++i)
        pump (50);
    playback.flatOut = false;
    shoot ("learn-proposals", 800);

    const char* names[] = { "input", "eq", "de-ess", "compress", "output" };
    for (int panel = 0; panel < 5; ++panel)
    {
        editor->showPanel (panel);
        shoot (juce::String (panel) + "-" + names[panel], 2500);
    }
    editor->showPanel (lirra::ui::eqPanel);
    for (int band : { 0, 1, 6, 7, 8 })
    {
        editor->showBand (band);
        shoot ("eq-band-" + juce::String (band), 600);
    }
    editor->showBand (2);

    // The proposals applied: the smart layer on the graph, the tags under the knobs.
    if (auto* apply = &editor->learnPanel().applyButton(); processor.learnResult() != nullptr)
    {
        editor->showPanel (lirra::ui::learnPanel);
        pump (300);
        if (apply->onClick)
            apply->onClick();
        shoot ("learn-applied", 800);
        for (int panel : { 1, 2, 3, 4 })
        {
            editor->showPanel (panel);
            shoot ("applied-" + juce::String (panel) + "-" + names[panel], 1200);
        }
    }

    // The preset browser over everything.
    editor->showPanel (lirra::ui::eqPanel);
    editor->presets().browser().openBrowser();
    shoot ("preset-browser", 800);
    // The import chooser: the platform's dialog, or where there is none (no zenity
    // or kdialog) the framework's file browser in the palette.
    if (auto& import = editor->presets().browser().button (tvn::quill::QuillmerePresetBrowser::Button::importPreset);
        import.onClick != nullptr)
    {
        import.onClick();
        pump (800);
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* top = desktop.getComponent (i); top != window.get() && top->isShowing())
                if (save (*top, folder.getChildFile ("import-chooser.png")))
                    std::printf ("%s\n", folder.getChildFile ("import-chooser.png").getFullPathName().toRawUTF8());
    }
    editor->presets().browser().closeBrowser();

    // The window made larger by the user, and at display scale 2.
    editor->setUserScale (1.5f);
    shoot ("window-150", 1000);
    editor->setUserScale (1.0f);
    editor->showPanel (lirra::ui::compressPanel);
    shoot ("compress-scale2", 1000, 2.0f);

    window = nullptr;
    editor = nullptr;
    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    XInitThreads();
    XSetErrorHandler (ignoreXError);
    juce::ScopedJuceInitialiser_GUI juce;

    const juce::String mode = argc > 1 ? argv[1] : "";
    if (mode == "cpu")
    {
        const auto seconds = argc > 2 ? juce::String (argv[2]).getDoubleValue() : 20.0;
        const auto panel = argc > 3 ? juce::String (argv[3]).getIntValue() : lirra::ui::eqPanel;
        const auto scale = argc > 4 ? juce::String (argv[4]).getFloatValue() : 1.0f;
        return measureCpu (seconds > 0.0 ? seconds : 20.0, juce::jlimit (0, 5, panel), scale);
    }
    if (mode == "frames")
    {
        const auto frames = argc > 2 ? juce::String (argv[2]).getIntValue() : 300;
        const auto panel = argc > 3 ? juce::String (argv[3]).getIntValue() : lirra::ui::eqPanel;
        const auto scale = argc > 4 ? juce::String (argv[4]).getFloatValue() : 1.0f;
        return measureFrames (std::max (1, frames), juce::jlimit (0, 5, panel), scale);
    }
    if (mode == "shots" && argc > 2)
        return takeScreenshots (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    std::fprintf (stderr, "usage: editor_window cpu [SECONDS] [PANEL] [SCALE]\n"
                          "       editor_window frames [COUNT] [PANEL] [SCALE]\n"
                          "       editor_window shots FOLDER\n");
    return 2;
}
