/*
 * Registers the Runorder form, plus a factory named "Runorder" that loads it and returns it as a
 * QWidget.
 */
#include "runorder/Install.h"

#include "platform/Forms.h"
#include "runorder/Runorder.h"

namespace runorder {

void install()
{
    platform::Forms::registerForm<Runorder>();
    platform::Forms::registerFactory("Runorder",
                                     [] { return static_cast<QWidget*>(platform::Forms::load<Runorder>()); });
}

} // namespace runorder
