/*
 * Registers five variant display windows with the display registry, each under its class name, so
 * they can later be loaded by name. install() has to run before such a load.
 */
#include "display/variants/Install.h"

#include "display/Install.h"
#include "display/variants/Form20.h"
#include "display/variants/Form21.h"
#include "display/variants/Form25.h"
#include "display/variants/Form26.h"
#include "display/variants/Form27.h"

namespace variants {

void install()
{
    // Each variant window registers here with
    // display::registerDisplayWindow<T>("Name").
    display::registerDisplayWindow<Form20>("Form20");
    display::registerDisplayWindow<Form21>("Form21");
    display::registerDisplayWindow<Form25>("Form25");
    display::registerDisplayWindow<Form26>("Form26");
    display::registerDisplayWindow<Form27>("Form27");
}

} // namespace variants
