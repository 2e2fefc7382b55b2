/*
 * Records parameter gestures and compound settings changes as steps of a JUCE UndoManager and
 * plays them back. The start of a gesture notes the parameter's value, its end pushes a step into
 * the current transaction, and undo or redo sets the value again in a new gesture. That gesture
 * calls back into the listener here, so the replaying flag keeps it from being recorded a second
 * time. ScopedStep gathers what happens in its lifetime into one transaction and adds the change
 * in the settings at its end. The stale flag may be set on another thread and is acted on here at
 * the next use.
 */
#include "plugin/EditHistory.h"

#include "pluginframework/ParameterChange.h"

#include <cmath>

namespace lirra
{
namespace
{
bool onMessageThread()
{
    // Asking must not create a MessageManager: a host thread could be the first to ask, and with
    // none there the answer is no.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}
} // namespace

// One parameter from the value its gesture began with to the value it ended with.
// The change has happened when the step is recorded, so the first perform does nothing.
class EditHistory::ParameterStep : public juce::UndoableAction
{
public:
    ParameterStep (EditHistory& h, juce::RangedAudioParameter& p, float from, float to)
        : history (h), parameter (p), before (from), after (to)
    {
    }

    bool perform() override
    {
        // UndoManager::perform calls this at once when the step is recorded. Returning true keeps
        // the step; a later call is a redo and sets the value.
        if (! done)
            return done = true;
        return set (after);
    }

    bool undo() override { return set (before); }

private:
    bool set (float value)
    {
        const juce::ScopedValueSetter<bool> replay (history.replaying, true);
        tvn::setNormalisedInGesture (parameter, value);
        return true;
    }

    EditHistory& history;
    juce::RangedAudioParameter& parameter;
    float before, after;
    bool done = false;
};

// The settings outside the parameters before and after a compound step.
class EditHistory::SettingsStep : public juce::UndoableAction
{
public:
    SettingsStep (EditHistory& h, juce::ValueTree from, juce::ValueTree to)
        : history (h), before (std::move (from)), after (std::move (to))
    {
    }

    bool perform() override
    {
        if (! done)
            return done = true;
        return put (after);
    }

    bool undo() override { return put (before); }

private:
    bool put (const juce::ValueTree& tree)
    {
        const juce::ScopedValueSetter<bool> replay (history.replaying, true);
        if (history.settings.restore)
            history.settings.restore (tree);
        return true;
    }

    EditHistory& history;
    juce::ValueTree before, after;
    bool done = false;
};

EditHistory::EditHistory (juce::AudioProcessor& owner, Settings given)
    : processor (owner), settings (std::move (given))
{
    parameters = processor.getParameters();
    for (auto* p : parameters)
        p->addListener (this);
}

EditHistory::~EditHistory()
{
    for (auto* p : parameters)
        p->removeListener (this);
}

bool EditHistory::recording() const
{
    return ! replaying && onMessageThread();
}

void EditHistory::dropIfStale()
{
    // The exchange clears the flag before the history is dropped, so a forget() arriving meanwhile
    // sets it again and is honoured at the next use.
    if (stale.exchange (false))
    {
        manager.clearUndoHistory();
        openGestures.clear();
    }
}

void EditHistory::parameterGestureChanged (int parameterIndex, bool starting)
{
    if (! recording())
        return;
    dropIfStale();

    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[parameterIndex]);
    if (parameter == nullptr)
        return;

    if (starting)
    {
        // A gesture that begins while another is open stays in its transaction: frequency begins,
        // gain begins, both end gives two steps that one undo takes back.
        if (openGestures.empty() && compoundDepth == 0)
            manager.beginNewTransaction (parameter->getName (32));
        auto& open = openGestures[parameterIndex];
        // The outermost begin notes the value; a begin nested in it just raises the depth, and the
        // end that brings the depth back to 0 records.
        if (open.depth++ == 0)
            open.start = parameter->getValue();
        return;
    }

    const auto found = openGestures.find (parameterIndex);
    if (found == openGestures.end())
        return;  // begun on another thread, or before the history was forgotten
    if (--found->second.depth > 0)
        return;

    const auto start = found->second.start, end = parameter->getValue();
    openGestures.erase (found);
    // A press without a move leaves no step. The manager takes ownership of the new action.
    if (std::abs (end - start) >= tvn::parameterChangeTolerance)
        manager.perform (new ParameterStep (*this, *parameter, start, end));
}

bool EditHistory::undo()
{
    dropIfStale();
    if (isGestureOpen() || replaying || ! manager.canUndo())
        return false;
    return manager.undo();
}

bool EditHistory::redo()
{
    dropIfStale();
    if (isGestureOpen() || replaying || ! manager.canRedo())
        return false;
    return manager.redo();
}

// Being const, this cannot drop the history, so it reports a stale one as empty until dropIfStale
// runs.
bool EditHistory::canUndo() const { return ! stale && manager.canUndo(); }
bool EditHistory::canRedo() const { return ! stale && manager.canRedo(); }
juce::String EditHistory::undoName() const { return canUndo() ? manager.getUndoDescription() : juce::String(); }
juce::String EditHistory::redoName() const { return canRedo() ? manager.getRedoDescription() : juce::String(); }

int EditHistory::undoCount() const
{
    return stale ? 0 : manager.getUndoDescriptions().size();
}

EditHistory::ScopedStep::ScopedStep (EditHistory& history, const juce::String& name) : owner (history)
{
    if (! owner.recording())
        return;
    owner.dropIfStale();

    entered = true;
    outermost = owner.compoundDepth++ == 0;
    if (! outermost)
        return;
    // Inside an open gesture the compound step joins that gesture's transaction instead of
    // splitting it.
    if (owner.openGestures.empty())
        owner.manager.beginNewTransaction (name);
    if (owner.settings.capture)
        before = owner.settings.capture();
}

EditHistory::ScopedStep::~ScopedStep()
{
    if (! entered)
        return;
    --owner.compoundDepth;
    if (! outermost)
        return;

    if (owner.settings.capture)
    {
        auto after = owner.settings.capture();
        // This step follows the parameter steps of the scope, and a transaction is undone
        // backwards: undo restores the settings first and the parameters after, redo the other way
        // round.
        if (! after.isEquivalentTo (before))
            owner.manager.perform (new SettingsStep (owner, before, after));
    }
    // What follows starts a step of its own.
    if (owner.openGestures.empty())
        owner.manager.beginNewTransaction();
}
} // namespace lirra
