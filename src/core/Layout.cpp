/*
 * Computes the main window's control rectangles from a table built once. Each row names a control
 * and holds four cells, and each cell is a small function of the input scales and of rectangles
 * already placed. computeMainWindowLayout evaluates the rows in table order into a map, so a cell
 * can rely only on controls in earlier rows. mainWindowLayoutOrder exposes that same order by
 * name. The font factor and scale helpers are plain formulas beside it.
 */
#include "core/Layout.h"

#include <cmath>
#include <functional>

namespace core {

namespace {

struct Ctx {
    const LayoutInput& in;
    LayoutResult& placed;
    const LayoutRect& of(const QString& n) const
    {
        // A name not yet placed, or misspelled, yields this zero rectangle instead of failing, so
        // an order mistake shows only as a misplaced control.
        static const LayoutRect none;
        auto it = placed.find(n);
        return it == placed.end() ? none : it->second;
    }
};

// One cell of the placement table: a value computed from the scales and the
// controls placed before, or "unchanged" (no function).
struct Cell {
    std::function<double(const Ctx&)> f;
    Cell() = default;
    // Lets a lambda or a plain number stand where a Cell is expected, which is how rows mix
    // constants such as -50.0 with computed cells.
    template <class F> Cell(F fn) : f(std::move(fn)) {}
    Cell(double c) : f([c](const Ctx&) { return c; }) {}
};

Cell operator+(Cell a, Cell b)
{
    // Composition is lazy: the sum is evaluated only when its row is placed, against the map as it
    // stands at that moment.
    return Cell([a, b](const Ctx& c) { return a.f(c) + b.f(c); });
}
Cell operator-(Cell a, Cell b)
{
    return Cell([a, b](const Ctx& c) { return a.f(c) - b.f(c); });
}

// Grid values scaled and rounded down.
Cell X(double v)
{
    // Each value is floored on its own: at scale 3, X(11) = 33, and at 2.25, Y(19) = 42.75 becomes
    // 42.
    return Cell([v](const Ctx& c) { return std::floor(c.in.scaleX * v); });
}
Cell Y(double v)
{
    return Cell([v](const Ctx& c) { return std::floor(c.in.scaleY * v); });
}
// Fields of a control already placed.
Cell L(QString n)
{
    return Cell([n](const Ctx& c) { return c.of(n).left; });
}
Cell T(QString n)
{
    return Cell([n](const Ctx& c) { return c.of(n).top; });
}
Cell W(QString n)
{
    return Cell([n](const Ctx& c) { return c.of(n).width; });
}
Cell H(QString n)
{
    return Cell([n](const Ctx& c) { return c.of(n).height; });
}
Cell R(QString n)
{
    return Cell([n](const Ctx& c) { return c.of(n).right(); });
}
Cell B(QString n)
{
    return Cell([n](const Ctx& c) { return c.of(n).bottom(); });
}
Cell Int(Cell a)
{
    return Cell([a](const Ctx& c) { return std::floor(a.f(c)); });
}
Cell ScaledX(double v)
{
    // Keeps the fraction; wrap it in Int where a whole number is wanted.
    return Cell([v](const Ctx& c) { return c.in.scaleX * v; });
}
Cell ScaledY(double v)
{
    return Cell([v](const Ctx& c) { return c.in.scaleY * v; });
}
Cell Half(Cell a)
{
    return Cell([a](const Ctx& c) { return a.f(c) * 0.5; });
}
const Cell Unchanged;

struct Row {
    QString name;
    Cell left, top, width, height;
};

std::vector<Row> buildTable()
{
    std::vector<Row> t;
    // Frame1 overhangs the screen by 50 pixels on each side; its height comes unchanged from the
    // input.
    t.push_back({"Frame1", -50.0, 0.0, Cell([](const Ctx& c) { return c.in.screenWidthPx + 100; }),
                 Cell([](const Ctx& c) { return double(c.in.frame1Height); })});
    // The three rows of colour buttons, 1 pixel apart.
    const char* rows[3] = {"SC", "TC", "TB"};
    const double tops[3] = {20, 59, 98};
    // Each row's first button is placed from the grid, and the other seven chain to it: each left
    // is the previous right plus 1, and the size is copied from the first. At scale 3, SC1 spans
    // 33 to 84 and SC2 starts at 85.
    for (int r = 0; r < 3; ++r) {
        const QString first = QString::fromLatin1(rows[r]) + "1";
        t.push_back({first, X(11), Y(tops[r]), X(17), Y(19)});
        for (int k = 2; k <= 8; ++k) {
            const QString prev = QString::fromLatin1(rows[r]) + QString::number(k - 1);
            t.push_back(
                {QString::fromLatin1(rows[r]) + QString::number(k), R(prev) + 1.0, T(first), W(first), H(first)});
        }
    }
    t.push_back({"ShortCutsButton", X(16), Y(127), X(129), Y(28)});
    t.push_back({"FindButton", X(16), Y(160), X(129), Y(28)});
    t.push_back({"ReplaceButton", L("FindButton"), B("FindButton"), W("FindButton"), H("FindButton")});
    t.push_back(
        {"Spelling", L("ShortCutsButton"), B("ReplaceButton") + ScaledY(6), W("ReplaceButton"), H("ReplaceButton")});
    t.push_back({"PrintButton", X(16), Y(254), X(129), Y(28)});
    t.push_back({"SetupButton", L("PrintButton"), B("PrintButton"), W("PrintButton"), H("PrintButton")});
    t.push_back({"RunOrderButton", X(8), Y(392), X(80), Y(33)});
    t.push_back({"StartButton", R("RunOrderButton"), T("RunOrderButton"), X(60), Y(33)});
    t.push_back({"LoadText", X(496), Y(8), X(90), Y(32)});
    t.push_back({"SaveText", L("LoadText"), B("LoadText"), X(121), Y(32)});
    t.push_back({"RecentFiles", R("LoadText"), T("LoadText"), W("SaveText") - W("LoadText"), H("LoadText")});
    t.push_back({"ClearText", L("SaveText"), B("SaveText"), W("SaveText"), H("SaveText")});
    // Right-aligns InsertBookMark with SaveText. At scale 3, SaveText is 363 wide, so 363 - 270 =
    // 93 is added to its left.
    t.push_back(
        {"InsertBookMark", L("SaveText") + Int(W("SaveText") - ScaledX(90)), B("ClearText"), X(90), H("SaveText")});
    // BookMarkUp fills the 93 columns left of InsertBookMark and takes half of SaveText's height,
    // rounded down. BookMarkDown takes the rest, so 72 splits as 36 and 36, and an odd height
    // gives the extra row to BookMarkDown.
    t.push_back({"BookMarkUp", L("SaveText"), T("InsertBookMark"), W("SaveText") - W("InsertBookMark"),
                 Int(Half(H("SaveText")))});
    t.push_back(
        {"BookMarkDown", L("BookMarkUp"), B("BookMarkUp"), W("BookMarkUp"), H("InsertBookMark") - H("BookMarkUp")});
    t.push_back({"SectionBreak", L("SaveText"), B("InsertBookMark"), W("SaveText"), H("SaveText")});
    // This equals SectionBreak's bottom, because InsertBookMark and SectionBreak both copy
    // SaveText's height.
    t.push_back({"StoryBreak", L("SaveText"), T("SectionBreak") + H("InsertBookMark"), W("SaveText"), H("SaveText")});
    t.push_back({"Undo", L("SaveText"), B("StoryBreak"), X(60), H("SaveText")});
    t.push_back({"Redo", R("Undo"), T("Undo"), W("StoryBreak") - W("Undo"), H("Undo")});
    t.push_back({"SelectAll", L("SaveText"), B("Redo"), W("SaveText"), H("SaveText")});
    t.push_back({"Cut", X(506), Y(266), X(33), Y(32)});
    t.push_back({"Copy", R("Cut"), T("Cut"), W("Cut"), H("Cut")});
    t.push_back({"Paste", R("Copy"), T("Cut"), W("Cut"), H("Cut")});
    t.push_back({"BoldButton", X(493), Y(326), X(32), Y(29)});
    t.push_back({"ItalicButton", R("BoldButton"), T("BoldButton"), W("BoldButton"), H("BoldButton")});
    t.push_back({"UnderLineButton", R("ItalicButton"), T("BoldButton"), W("BoldButton"), H("BoldButton")});
    t.push_back({"StrikeThruButton", R("UnderLineButton"), T("BoldButton"), W("BoldButton"), H("BoldButton")});
    t.push_back({"LeftAlign", X(493), Y(357), X(21), Y(29)});
    t.push_back({"Centered", R("LeftAlign"), T("LeftAlign"), X(22), H("LeftAlign")});
    t.push_back({"RightAlign", R("Centered"), T("LeftAlign"), W("LeftAlign"), H("LeftAlign")});
    t.push_back({"AllCaps", R("RightAlign"), T("LeftAlign"), X(32), H("LeftAlign")});
    t.push_back({"AllLC", R("AllCaps"), T("LeftAlign"), W("AllCaps"), H("LeftAlign")});
    t.push_back({"ExitButton", X(493), Y(392), X(129), Y(33)});
    // Combo2's width is the sample text width plus 25.
    t.push_back({"Combo2", X(612), Y(300), Cell([](const Ctx& c) { return double(c.in.combo2TextWidth + 4 + 21); }),
                 Cell([](const Ctx& c) { return double(c.in.combo2Height); })});
    // Combo1 ends 3 pixels left of Combo2. At scale 3 it starts at floor(1452 + 2) = 1454 and
    // Combo2 at 1836, so its width is 379.
    t.push_back({"Combo1", Int(ScaledX(484) + 2.0), T("Combo2"), L("Combo2") - L("Combo1") - 3.0, H("Combo2")});
    t.push_back({"HScroll1", X(160), Y(408), X(321), Y(17)});
    t.push_back({"Label13", X(15), Y(3), X(132), Y(21)});
    t.push_back({"Label11", X(15), Y(42), X(132), Y(23)});
    t.push_back({"Label20", X(16), Y(81), X(132), Y(23)});
    t.push_back({"Label14", X(160), Y(394), X(25), Y(17)});
    t.push_back({"Label12", X(252), Y(394), X(137), Y(13)});
    t.push_back({"Label15", X(456), Y(394), X(25), Y(17)});
    t.push_back({"Label17", X(16), Y(315), X(129), Y(17)});
    t.push_back({"Label6", X(16), Y(331), X(89), Y(65)});
    t.push_back({"Label18", X(104), Y(331), X(57), Y(65)});
    t.push_back({"rtb1", X(160), Y(8), X(320), Y(378)});
    (void)Unchanged;
    return t;
}

const std::vector<Row>& table()
{
    // Built on first use; every later call returns the same rows.
    static const std::vector<Row> t = buildTable();
    return t;
}

} // namespace

const std::vector<QString>& mainWindowLayoutOrder()
{
    static const std::vector<QString> order = [] {
        std::vector<QString> o;
        // Copied from the same table, so the order always matches computeMainWindowLayout.
        for (const Row& r : table())
            o.push_back(r.name);
        return o;
    }();
    return order;
}

LayoutResult computeMainWindowLayout(const LayoutInput& in)
{
    LayoutResult placed;
    Ctx ctx{in, placed};
    for (const Row& r : table()) {
        // Each cell is evaluated against the places of the controls before
        // it; a control never refers to its own row except Combo1's width,
        // which uses its own left placed in the same move.
        LayoutRect rect;
        rect.left = r.left.f(ctx);
        // This first store lets Combo1's width read its own left; the second store replaces it
        // with the full rectangle.
        placed[r.name] = rect;
        rect.top = r.top.f(ctx);
        rect.width = r.width.f(ctx);
        rect.height = r.height.f(ctx);
        placed[r.name] = rect;
    }
    return placed;
}

double mainWindowFontFactor(double scaleX, double scaleY, double twipsPerPixelX, double twipsPerPixelY)
{
    // Uses the smaller scale with that axis's twips per pixel, and equal scales pick X. For 3.0
    // and 2.25 at 15 twips per pixel the factor is 2.25.
    return scaleX <= scaleY ? scaleX * twipsPerPixelX / 15.0 : scaleY * twipsPerPixelY / 15.0;
}

// A 1920-pixel width gives 3.0.
double layoutScaleXFor(float w) { return double(w) / 640.0; }

double layoutScaleYFor(float h)
{
    // The second term is kept in single precision, as the screen height is.
    const float extra = (h - 480.0f) / 4800.0f;
    // 1080 gives 2.25 + 600 / 4800 = 2.375, and 480 gives exactly 1.
    return double(h) / 480.0 + double(extra);
}

} // namespace core
