#include "plugin/LirraProcessor.h"

// The plug-in client's factory function.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new lirra::LirraProcessor();
}
