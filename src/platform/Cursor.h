#pragma once
#include <QCursor>
#include <QPoint>
#include <QRect>
#include <functional>

namespace platform {

// Keeps the mouse cursor inside a rectangle of the screen while a prompter
// run uses a mouse-type controller. Qt cannot clip the cursor, so an
// application event filter (and a short poll, for moves outside our own
// windows) puts the cursor back inside whenever it leaves the rectangle.
namespace Cursor {

// Confine to the screen rectangle left, top (inclusive) to right, bottom
// (exclusive), in physical screen pixels. An empty rectangle releases.
void confine(int left, int top, int right, int bottom);
void release();
bool isConfined();
// The confinement as (left, top, right, bottom) with exclusive right/bottom;
// a null QRect when released. QRect(left, top, right - left, bottom - top).
QRect confinement();
// Where p must go to lie inside the confinement (p itself when released).
QPoint clamp(const QPoint& p);
// Checks the cursor now and moves it back inside when needed; returns true
// when it was moved.
bool enforce();

// A pointer that draws nothing: the text area's while a controller drives
// the display.
QCursor invisible();

// Test hooks: replace how the cursor position is read and set (so tests
// never move the real cursor). Pass empty functions to restore QCursor.
void setPositionHooks(std::function<QPoint()> get, std::function<void(const QPoint&)> set);

} // namespace Cursor
} // namespace platform
