#pragma once
#include "platform/Forms.h"

#include <QPointer>

namespace display {

// Registers the display windows by name, so that the core can start a run
// with platform::Forms::load("Form4") without linking this library.
void install();

// Registers display window T under its plain window name ("Form4"), the name
// the rest of the program asks for, as well as under its class name, before
// its load handler runs: a display's load is the whole run, and the window
// must count as loaded while it runs.
template <class T> void registerDisplayWindow(const char* name)
{
    platform::Forms::registerFactory(name, [name]() -> QWidget* {
        if (T* existing = platform::Forms::instance<T>())
            return existing;
        if (QWidget* existing = platform::Forms::find(name))
            return existing;
        T* w = new T();
        platform::Forms::adopt(platform::Forms::nameOf<T>(), w);
        platform::Forms::adopt(name, w);
        QPointer<T> guard(w);
        w->formLoad();
        return guard.data();
    });
}

} // namespace display
