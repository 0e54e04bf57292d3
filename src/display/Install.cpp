/*
 * Registers the four display windows under their plain names, so each can be loaded by name
 * through the form registry.
 */
#include "display/Install.h"

#include "display/Form23.h"
#include "display/Form4.h"
#include "display/SpeakerScript.h"
#include "display/SpeakerScriptM.h"

namespace display {

void install()
{
    registerDisplayWindow<Form4>("Form4");
    registerDisplayWindow<Form23>("Form23");
    registerDisplayWindow<SpeakerScript>("SpeakerScript");
    registerDisplayWindow<SpeakerScriptM>("SpeakerScriptM");
}

} // namespace display
