// Picture maker: draws every picture of the game frame procedurally (shapes, gradients, outlines and text
// set in DejaVu) and writes them as PNG files: data/textures for the menus, splash/ for the splash picture.
//
// Atlas layouts follow the widgets that read them: buttons are 2 x 2 cells (normal, hover / pressed,
// disabled), check boxes 4 x 2 cells (unchecked normal, hover, pressed, checked normal / checked hover,
// checked pressed, unchecked disabled, checked disabled), location pins 4 x 2 cells as the level button
// reads them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/content_io.h"

using content::cCanvas;
using content::cFace;
using content::Rgb;
using content::sColour;

namespace {

std::string g_root;
std::string g_fonts;
bool g_ok = true;

void Save(const std::string& relative, const cCanvas& canvas) {
    std::string png = canvas.Png();
    if (png.empty() || !content::WriteFile(g_root, relative, png))
        g_ok = false;
}

// A face of the DejaVu family; a missing font file fails the whole run.
bool Font(cFace& face, const char* file, int pixels) {
    if (face.Open(g_fonts + "/" + file, pixels))
        return true;
    g_ok = false;
    return false;
}

const sColour kInk = Rgb(0x2B3A4A);
const sColour kSea = Rgb(0x1E7FB8);
const sColour kSeaDeep = Rgb(0x0E4A78);
const sColour kSand = Rgb(0xF0D9A0);
const sColour kLeaf = Rgb(0x3C9A4A);
const sColour kCoral = Rgb(0xF0735A);
const sColour kCream = Rgb(0xFFF6E2);
const sColour kWhite = Rgb(0xFFFFFF);

// One button face in a cell: states 0 normal, 1 hover, 2 pressed, 3 disabled.
void ButtonFace(cCanvas& c, int x, int y, int w, int h, int state, float radius) {
    // Deep faces: a white label stands at least 4.5 : 1 from every state's face, highlight included.
    sColour top = Rgb(0x1A5C8C), bottom = Rgb(0x124A72), edge = Rgb(0x0B2E48);
    if (state == 1)
        top = Rgb(0x1E6496), bottom = Rgb(0x17557F);
    if (state == 2)
        top = Rgb(0x103C5E), bottom = Rgb(0x17557F);
    if (state == 3)
        top = Rgb(0x5E6A75), bottom = Rgb(0x4A545E), edge = Rgb(0x2E353C);
    float inset = 2;
    c.RoundRect(x + inset, y + inset + 2, x + w - inset, y + h - inset + 2, radius, Rgb(0, 0.35f), Rgb(0, 0.35f));
    c.RoundRect(x + inset, y + inset, x + w - inset, y + h - inset - 2, radius, top, bottom);
    c.RoundFrame(x + inset, y + inset, x + w - inset, y + h - inset - 2, radius, 2, edge);
    // A soft highlight on the upper half.
    if (state != 2)
        c.RoundRect(x + inset + 4, y + inset + 3, x + w - inset - 4, y + h / 2 - 2, radius - 3, Rgb(0xFFFFFF, 0.12f),
                    Rgb(0xFFFFFF, 0.02f));
}

void Buttons() {
    cCanvas button(256, 128);
    for (int s = 0; s < 4; ++s)
        ButtonFace(button, (s % 2) * 128, (s / 2) * 64, 128, 64, s, 14);
    Save("data/textures/tex_button.png", button);

    // Square buttons with a symbol: plus, minus, and the slider knob (no symbol).
    for (int kind = 0; kind < 3; ++kind) {
        cCanvas small(64, 64);
        for (int s = 0; s < 4; ++s) {
            int x = (s % 2) * 32, y = (s / 2) * 32;
            ButtonFace(small, x, y, 32, 32, s, kind == 2 ? 13 : 8);
            sColour mark = s == 3 ? Rgb(0xDDE3E8) : kWhite;
            if (kind < 2)
                small.RoundRect(x + 8, y + 13, x + 24, y + 17, 1.5f, mark, mark);
            if (kind == 0)
                small.RoundRect(x + 14, y + 7, x + 18, y + 23, 1.5f, mark, mark);
        }
        const char* names[] = {"data/textures/tex_button_plus.png", "data/textures/tex_button_minus.png",
                               "data/textures/tex_slider_knob.png"};
        Save(names[kind], small);
    }
}

// The light face of the panel's goal rows, which carry dark texts: sky blue to sand, with the same four
// states in the same cells as the deep button.
void LightButtons() {
    cCanvas button(256, 128);
    const uint32_t tops[4] = {0xEAF6FC, 0xF6FBFE, 0xD6ECF8, 0xE3E7EA}, bottoms[4] = {0xC9E6F5, 0xDDF0FA, 0xB9DDF0, 0xC9CFD4};
    for (int s = 0; s < 4; ++s) {
        const int x = (s % 2) * 128, y = (s / 2) * 64;
        button.RoundRect(x + 2, y + 4, x + 126, y + 64, 14, Rgb(0, 0.35f), Rgb(0, 0.35f));
        button.RoundRect(x + 2, y + 2, x + 126, y + 60, 14, Rgb(tops[s]), Rgb(bottoms[s]));
        button.RoundFrame(x + 2, y + 2, x + 126, y + 60, 14, 2, Rgb(0x1A5C8C));
    }
    Save("data/textures/tex_button_light.png", button);
}

void CheckBoxes() {
    cCanvas box(128, 64);
    // Cells in reading order: which state each one draws (checked, pressed, hover, disabled).
    struct sCell {
        bool checked, hover, pressed, disabled;
    } cells[8] = {{false, false, false, false}, {false, true, false, false}, {false, false, true, false},
                  {true, false, false, false},  {true, true, false, false},  {true, false, true, false},
                  {false, false, false, true},  {true, false, false, true}};
    for (int i = 0; i < 8; ++i) {
        const sCell& cell = cells[i];
        float x = (i % 4) * 32.0f, y = (i / 4) * 32.0f;
        sColour face = cell.disabled ? Rgb(0xC9CFD4) : cell.pressed ? Rgb(0xD6ECF8) : cell.hover ? Rgb(0xFFFFFF) : kCream;
        sColour edge = cell.disabled ? Rgb(0x8A96A3) : cell.hover ? Rgb(0x2E92D0) : kInk;
        box.RoundRect(x + 4, y + 4, x + 28, y + 28, 5, face, face);
        box.RoundFrame(x + 4, y + 4, x + 28, y + 28, 5, 2.5f, edge);
        if (cell.checked) {
            sColour tick = cell.disabled ? Rgb(0x7F8A94) : Rgb(0x2F9E44);
            box.Polygon({x + 8, y + 16, x + 12, y + 12, x + 15, y + 16, x + 13, y + 21}, tick);
            box.Polygon({x + 13, y + 21, x + 21, y + 8, x + 25, y + 11, x + 15, y + 24}, tick);
        }
    }
    Save("data/textures/tex_checkbox.png", box);
}

void SliderAndBars() {
    cCanvas track(256, 16);
    track.RoundRect(2, 4, 254, 12, 4, Rgb(0x0B3C5D), Rgb(0x2B5F82));
    track.RoundFrame(2, 4, 254, 12, 4, 1, Rgb(0xFFFFFF, 0.5f));
    Save("data/textures/tex_slider_track.png", track);

    cCanvas frame(256, 32);
    frame.RoundRect(1, 1, 255, 31, 12, Rgb(0x0B3C5D, 0.85f), Rgb(0x173F5F, 0.85f));
    frame.RoundFrame(1, 1, 255, 31, 12, 2, kCream);
    Save("data/textures/tex_loading_frame.png", frame);

    cCanvas fill(256, 32);
    fill.RoundRect(0, 0, 256, 32, 10, Rgb(0xFFE08A), Rgb(0xF29E38));
    for (int stripe = -32; stripe < 256; stripe += 24)
        fill.Polygon({float(stripe), 32, float(stripe + 12), 32, float(stripe + 28), 0, float(stripe + 16), 0},
                     Rgb(0xFFFFFF, 0.18f));
    Save("data/textures/tex_loading_fill.png", fill);

    cCanvas field(256, 32);
    field.RoundRect(1, 1, 255, 31, 6, Rgb(0xFFFFFF), kCream);
    field.RoundFrame(1, 1, 255, 31, 6, 2, kInk);
    Save("data/textures/tex_edit_field.png", field);

    cCanvas selection(256, 32);
    selection.RoundRect(1, 1, 255, 31, 8, Rgb(0xFFE08A, 0.9f), Rgb(0xF2B548, 0.9f));
    Save("data/textures/tex_selection.png", selection);
}

// A window panel: rounded body with a gradient, a header band and a frame.
cCanvas Panel(int w, int h, float header) {
    cCanvas c(w, h);
    c.RoundRect(3, 5, w - 1, h - 1, 18, Rgb(0, 0.3f), Rgb(0, 0.3f));
    c.RoundRect(1, 1, w - 3, h - 5, 18, kCream, Rgb(0xF3E1B8));
    if (header > 0) {
        // Deep enough that a white title reads on it.
        c.RoundRect(1, 1, w - 3, header, 18, Rgb(0x1A5C8C), Rgb(0x134A70));
        c.RoundRect(1, header - 12, w - 3, header, 0, Rgb(0x134A70), Rgb(0x134A70));
    }
    c.RoundFrame(1, 1, w - 3, h - 5, 18, 3, kInk);
    return c;
}

void Panels() {
    Save("data/textures/tex_panel_small.png", Panel(256, 128, 30));
    Save("data/textures/tex_panel_large.png", Panel(256, 256, 32));
    Save("data/textures/tex_panel_plain.png", Panel(256, 256, 0));

    cCanvas page(256, 256);
    page.RoundRect(3, 5, 255, 255, 6, Rgb(0, 0.3f), Rgb(0, 0.3f));
    page.RoundRect(1, 1, 252, 251, 6, Rgb(0xFFFDF5), Rgb(0xF6EBD0));
    // One rule under the title only: the letter's text is laid out by its font, not on the page's lines, so
    // ruled lines across the body would strike through it.
    page.RoundRect(16, 48, 236, 49, 0, Rgb(0x9CC3DA, 0.6f), Rgb(0x9CC3DA, 0.6f));
    page.RoundFrame(1, 1, 252, 251, 6, 2, Rgb(0x8A6D3B));
    Save("data/textures/tex_document_page.png", page);

    // A speech bubble without a tail: a bubble standing apart from its speaker points at nothing rather
    // than at whatever lies below it.
    cCanvas bubble(256, 128);
    bubble.RoundRect(2, 2, 254, 100, 24, kWhite, Rgb(0xEAF4FA));
    bubble.RoundFrame(2, 2, 254, 100, 24, 3, kInk);
    Save("data/textures/tex_bubble.png", bubble);

    // The bubble of a character speaking from the global panel above it: the body below, its tail at the
    // top right pointing up at the speaker.
    cCanvas up(256, 128);
    up.Polygon({184, 32, 216, 32, 220, 2}, kInk);
    up.Polygon({188, 36, 212, 36, 216, 8}, kWhite);
    up.RoundRect(2, 28, 254, 126, 24, kWhite, Rgb(0xEAF4FA));
    up.RoundFrame(2, 28, 254, 126, 24, 3, kInk);
    up.Polygon({188, 31, 212, 31, 216, 8}, kWhite);
    Save("data/textures/tex_bubble_up.png", up);
}

// The island scene behind the menus.
void Background() {
    cCanvas c(512, 384);
    c.Gradient(Rgb(0x7CC8F2), Rgb(0xD8F1FF));
    c.Circle(400, 90, 42, Rgb(0xFFF6C0), Rgb(0xFFD66B));
    for (int i = 0; i < 3; ++i) {
        float cx = 90.0f + i * 130, cy = 60.0f + (i % 2) * 30;
        c.Circle(cx, cy, 20, Rgb(0xFFFFFF, 0.9f), Rgb(0xFFFFFF, 0.7f));
        c.Circle(cx + 22, cy + 4, 16, Rgb(0xFFFFFF, 0.9f), Rgb(0xFFFFFF, 0.7f));
        c.Circle(cx - 20, cy + 6, 14, Rgb(0xFFFFFF, 0.9f), Rgb(0xFFFFFF, 0.7f));
    }
    c.Shape(0, 230, 512, 384, [](float, float py) { return 230.0f - py; },
            [](float, float py) { return content::Mix(kSea, kSeaDeep, (py - 230) / 154); });
    for (int y = 244; y < 384; y += 14)
        for (int x = (y / 14) % 2 * 20; x < 512; x += 40)
            c.RoundRect(float(x), float(y), float(x + 18), float(y + 2), 1, Rgb(0xFFFFFF, 0.25f), Rgb(0xFFFFFF, 0.25f));
    // The island: sand, grass and two palms. Each shape's box holds its whole ellipse, so that the shore is
    // round all the way along the bottom too.
    c.Shape(118, 214, 402, 286, [](float px, float py) {
        float dx = (px - 260) / 140, dy = (py - 250) / 34;
        return (std::sqrt(dx * dx + dy * dy) - 1) * 30;
    }, [](float, float) { return kSand; });
    c.Shape(168, 216, 352, 264, [](float px, float py) {
        float dx = (px - 260) / 90, dy = (py - 240) / 22;
        return (std::sqrt(dx * dx + dy * dy) - 1) * 20;
    }, [](float, float) { return kLeaf; });
    for (int palm = 0; palm < 2; ++palm) {
        float bx = palm ? 300.0f : 215.0f, by = 232;
        c.Polygon({bx - 3, by, bx + 3, by, bx + 9, by - 70, bx + 4, by - 70}, Rgb(0x8A5A2B));
        float tx = bx + 6, ty = by - 72;
        for (int leaf = 0; leaf < 5; ++leaf) {
            float angle = -2.6f + leaf * 0.55f;
            float ex = tx + std::cos(angle) * 38, ey = ty + std::sin(angle) * 20 + 14;
            c.Polygon({tx, ty - 3, ex, ey, tx, ty + 4}, Rgb(0x2E7D32));
        }
    }
    c.Polygon({330, 218, 372, 218, 372, 190, 351, 174, 330, 190}, kWhite);
    c.Polygon({326, 192, 351, 168, 376, 192}, kCoral);
    Save("data/textures/tex_background.png", c);
}

// A round emblem with a drawing inside and a name under it.
cCanvas Logo(const std::string& name, const sColour& ring, const std::function<void(cCanvas&)>& emblem,
             const std::string& caption) {
    cCanvas c(256, 128);
    c.Circle(64, 64, 54, Rgb(0xFFFFFF), Rgb(0xE8F4FB));
    c.Ring(64, 64, 54, 5, ring);
    emblem(c);
    cFace title, small;
    if (Font(title, "DejaVuSans-Bold.ttf", 26))
        title.Draw(c, name, 128, 68, kInk);
    if (Font(small, "DejaVuSans.ttf", 12))
        small.Draw(c, caption, 130, 88, Rgb(0x5E6A75));
    return c;
}

void Logos() {
    Save("data/textures/tex_kestrow_logo.png", Logo("Kestrow", Rgb(0x2E92D0), [](cCanvas& c) {
        // A kestrel's wings.
        c.Polygon({30, 70, 64, 50, 64, 62}, kInk);
        c.Polygon({98, 70, 64, 50, 64, 62}, kInk);
        c.Polygon({58, 48, 70, 48, 68, 86, 60, 86}, kInk);
        c.Circle(64, 44, 7, kInk, kInk);
    }, "games"));
    auto wave = [](cCanvas& c) {
        for (int i = 0; i < 3; ++i) {
            float y = 52.0f + i * 14;
            c.Shape(24, y - 6, 104, y + 6, [y](float px, float py) {
                return std::fabs(py - (y + std::sin((px - 24) / 9.0f) * 4)) - 2.5f;
            }, [i](float, float) { return i == 1 ? kSea : Rgb(0x5BC0EB); });
        }
    };
    Save("data/textures/tex_miravel_logo.png", Logo("Miravel", kSea, wave, "publishing"));
    Save("data/textures/tex_portal_logo.png", Logo("Portal", kCoral, [](cCanvas& c) {
        c.RoundRect(40, 34, 88, 96, 22, Rgb(0xF9B27A), kCoral);
        c.RoundRect(50, 46, 78, 96, 14, Rgb(0xFFF6E2), Rgb(0xFFE2C0));
    }, "game portal"));

    // The splash group's picture: the publisher's banner in wide form.
    cCanvas splash(256, 128);
    splash.Gradient(Rgb(0x0E4A78), Rgb(0x1E7FB8));
    splash.Circle(200, 40, 26, Rgb(0xFFF6C0), Rgb(0xFFD66B));
    splash.Shape(0, 90, 256, 128, [](float px, float py) { return 96 + std::sin(px / 14.0f) * 4 - py; },
                 [](float, float) { return Rgb(0x5BC0EB); });
    cFace title;
    if (Font(title, "DejaVuSans-Bold.ttf", 28))
        title.DrawCentred(splash, "Miravel", 128, 72, kWhite);
    Save("splash/splash.png", splash);

    // The game's title banner on the main menu.
    cCanvas banner(512, 128);
    banner.RoundRect(8, 12, 504, 116, 40, Rgb(0xFFE08A, 0.95f), Rgb(0xF29E38, 0.95f));
    banner.RoundFrame(8, 12, 504, 116, 40, 4, Rgb(0x8A4B12));
    cFace big;
    if (Font(big, "DejaVuSans-Bold.ttf", 48)) {
        big.DrawCentred(banner, "Island Resort", 258, 84, Rgb(0x8A4B12, 0.6f));
        big.DrawCentred(banner, "Island Resort", 256, 81, kWhite);
    }
    Save("data/textures/tex_title_banner.png", banner);
}

// The mouse pointer: an arrow with its tip at the top left corner.
void Cursor() {
    cCanvas c(32, 32);
    c.Polygon({1, 1, 1, 25, 20, 19}, Rgb(0x000000));
    c.Polygon({3, 5, 3, 21, 15.5f, 17}, kWhite);
    c.Polygon({9, 19, 13, 17, 18, 27, 14, 29}, Rgb(0x000000));
    c.Polygon({10.5f, 19.5f, 12.5f, 18.5f, 16.5f, 26.5f, 14.5f, 27.5f}, kWhite);
    Save("data/textures/tex_cursor.png", c);

    // Plain white: models tinted only by their object's colour (the transition shadow).
    cCanvas white(8, 8);
    white.Gradient(kWhite, kWhite);
    Save("data/textures/tex_white.png", white);
}

// ---- The placement cursors: the arrow with a sign of the mode beside its tip ----
void PlacementCursors() {
    auto arrow = [](cCanvas& c) {
        c.Polygon({1, 1, 1, 17, 12, 12}, Rgb(0x000000));
        c.Polygon({3, 5, 3, 14, 9, 11}, kWhite);
    };
    // Roads: a grey paving stone with its white dashes.
    cCanvas road(32, 32);
    arrow(road);
    road.RoundRect(12, 14, 31, 31, 3, Rgb(0x8A8F96), Rgb(0x5E636A));
    road.RoundRect(14, 21, 19, 24, 1, kWhite, kWhite);
    road.RoundRect(24, 21, 29, 24, 1, kWhite, kWhite);
    Save("data/textures/tex_cursor_road.png", road);
    // Demolition: a red cross.
    cCanvas demolish(32, 32);
    arrow(demolish);
    demolish.Polygon({13, 16, 16, 13, 31, 28, 28, 31}, Rgb(0xD63C2E));
    demolish.Polygon({28, 13, 31, 16, 16, 31, 13, 28}, Rgb(0xD63C2E));
    Save("data/textures/tex_cursor_demolish.png", demolish);
}
// ---- end of the placement cursors ----

// Two story characters and the player's profile picture.
void Portraits() {
    struct sPerson {
        const char* file;
        sColour skin, hair, shirt, back;
        bool longHair;
    } people[] = {{"data/textures/tex_portrait_ada.png", Rgb(0xF1C7A0), Rgb(0x6B3E26), Rgb(0xF0735A), Rgb(0xD6ECF8), true},
                  {"data/textures/tex_portrait_tom.png", Rgb(0xC98B5E), Rgb(0x2B2B2B), Rgb(0x2E92D0), Rgb(0xE8F5E0), false}};
    for (const sPerson& p : people) {
        cCanvas c(128, 128);
        c.RoundRect(2, 2, 126, 126, 16, p.back, Mix(p.back, kWhite, 0.5f));
        if (p.longHair)
            c.RoundRect(34, 30, 94, 96, 26, p.hair, p.hair);
        // The shoulders end flat at the frame's edge: below it they would show past the rounded picture.
        c.Shape(24, 92, 104, 126, [](float px, float py) {
            return std::max(cCanvas::RoundRectDistance(px, py, 24, 92, 104, 140, 30), py - 126);
        }, [&p](float, float) { return p.shirt; });
        c.Circle(64, 58, 28, p.skin, p.skin);
        c.Shape(36, 26, 92, 54, [](float px, float py) {
            float dx = (px - 64) / 29, dy = (py - 52) / 24;
            return std::max((std::sqrt(dx * dx + dy * dy) - 1) * 20, py - 46);
        }, [&p](float, float) { return p.hair; });
        c.Circle(54, 60, 3, kInk, kInk);
        c.Circle(74, 60, 3, kInk, kInk);
        c.Shape(52, 68, 76, 76, [](float px, float py) {
            return std::fabs(std::hypot(px - 64, py - 62) - 11) - 1.5f + (py < 69 ? 10 : 0);
        }, [](float, float) { return kInk; });
        c.RoundFrame(2, 2, 126, 126, 16, 3, kInk);
        Save(p.file, c);
    }

}

// The players' pictures, chosen with the name: four round badges a player tells apart by what they show
// and by their colour, not tints of one picture: a sun, a palm, a fish and a sailing boat.
void Avatars() {
    constexpr float c = 64, r = 58;
    auto badge = [&](cCanvas& canvas, uint32_t inner, uint32_t outer) {
        canvas.Circle(c, c, r, Rgb(inner), Rgb(outer));
        canvas.Ring(c, c, r, 5, kInk);
    };
    {
        // The sun: a round face with rays on a morning sky.
        cCanvas a(128, 128);
        badge(a, 0xCFEFFF, 0x6CC4F0);
        for (int k = 0; k < 12; ++k) {
            const float t = k * 0.5236f, w = 0.16f;
            a.Polygon({c + std::cos(t - w) * 26, c + std::sin(t - w) * 26, c + std::cos(t) * 46, c + std::sin(t) * 46,
                       c + std::cos(t + w) * 26, c + std::sin(t + w) * 26}, Rgb(0xF29E38));
        }
        a.Circle(c, c, 27, Rgb(0xFFE066), Rgb(0xF7B733));
        a.Circle(55, 58, 3.5f, kInk, kInk);
        a.Circle(73, 58, 3.5f, kInk, kInk);
        a.Shape(50, 66, 78, 80, [](float px, float py) {
            return std::fabs(std::hypot(px - 64, py - 62) - 12) - 2 + (py < 70 ? 10 : 0);
        }, [](float, float) { return kInk; });
        Save("data/textures/tex_avatar_1.png", a);
    }
    {
        // The palm: a trunk and five fronds over a small island on a green ground.
        cCanvas a(128, 128);
        badge(a, 0xDDF5C8, 0x7CC46A);
        a.Shape(26, 86, 102, 112, [](float px, float py) {
            const float dx = (px - 64) / 38, dy = (py - 100) / 12;
            return (std::sqrt(dx * dx + dy * dy) - 1) * 12;
        }, [](float, float) { return kSand; });
        a.Polygon({60, 100, 68, 100, 74, 44, 68, 44}, Rgb(0x8A5A2B));
        for (int k = 0; k < 5; ++k) {
            const float t = 3.4f + k * 0.62f, tx = 71 + std::cos(t) * 36, ty = 42 + std::sin(t) * 22 + 12;
            const float nx = -std::sin(t) * 7, ny = std::cos(t) * 7;
            a.Polygon({71, 42, 71 + (tx - 71) * 0.5f + nx, 42 + (ty - 42) * 0.5f + ny, tx, ty,
                       71 + (tx - 71) * 0.5f - nx, 42 + (ty - 42) * 0.5f - ny}, Rgb(0x2E7D32));
        }
        a.Circle(66, 48, 5, Rgb(0x6B3E26), Rgb(0x6B3E26));
        a.Circle(76, 48, 5, Rgb(0x6B3E26), Rgb(0x6B3E26));
        Save("data/textures/tex_avatar_2.png", a);
    }
    {
        // The fish: an orange fish with a tail and an eye in blue water with bubbles.
        cCanvas a(128, 128);
        badge(a, 0x7FD3F7, 0x1E7FB8);
        a.Polygon({84, 64, 110, 44, 104, 64, 110, 84}, Rgb(0xE8682E));
        a.Shape(22, 38, 94, 90, [](float px, float py) {
            const float dx = (px - 56) / 34, dy = (py - 64) / 22;
            return (std::sqrt(dx * dx + dy * dy) - 1) * 18;
        }, [](float px, float) { return Mix(Rgb(0xFFB347), Rgb(0xE8682E), std::clamp((px - 22) / 72, 0.0f, 1.0f)); });
        a.Polygon({48, 44, 66, 30, 70, 46}, Rgb(0xE8682E));
        a.Circle(38, 58, 6, kWhite, kWhite);
        a.Circle(37, 58, 3, kInk, kInk);
        a.Ring(40, 30, 5, 2, kWhite);
        a.Ring(30, 20 + 2, 3, 1.5f, kWhite);
        Save("data/textures/tex_avatar_3.png", a);
    }
    {
        // The boat: a white sail and a red hull on waves under a coral sunset.
        cCanvas a(128, 128);
        badge(a, 0xFFD9C7, 0xF0735A);
        a.Shape(6, 84, 122, 122, [](float px, float py) {
            return std::max(std::hypot(px - c, py - c) - r + 4, 90 + std::sin(px * 0.25f) * 3 - py);
        }, [](float, float) { return kSea; });
        a.Polygon({62, 24, 62, 78, 30, 78}, kWhite);
        a.Polygon({68, 34, 68, 78, 92, 78}, Rgb(0xFFF0C0));
        a.Polygon({63, 22, 67, 22, 67, 84, 63, 84}, Rgb(0x6B3E26));
        a.Polygon({28, 82, 100, 82, 90, 96, 38, 96}, Rgb(0xC0392B));
        Save("data/textures/tex_avatar_4.png", a);
    }
}

// Rounded plates a text stands on where the picture behind it is bright or busy (the island, the sky, a
// game's picture), so that it reads at a glance: a dark one for light texts, a light one for dark texts.
void Plates() {
    cCanvas plate(128, 64);
    plate.RoundRect(2, 3, 127, 63, 14, Rgb(0, 0.3f), Rgb(0, 0.3f));
    plate.RoundRect(1, 1, 125, 60, 14, Rgb(0x22384C), Rgb(0x15222F));
    plate.RoundFrame(1, 1, 125, 60, 14, 3, Rgb(0xF3E1B8));
    Save("data/textures/tex_plate_dark.png", plate);

    cCanvas light(128, 64);
    light.RoundRect(2, 3, 127, 63, 14, Rgb(0, 0.3f), Rgb(0, 0.3f));
    light.RoundRect(1, 1, 125, 60, 14, kCream, Rgb(0xF6EBD0));
    light.RoundFrame(1, 1, 125, 60, 14, 3, kInk);
    Save("data/textures/tex_plate_light.png", light);
}


// A level's ground picture is drawn at half the screen's size: the level's field of 16 x 10 cells of 40 units,
// centred at (512, 368) of the 1024 x 768 screen, covers these pixels, a cell 20 pixels square.
const float kFieldLeft = 96.0f, kFieldTop = 100.0f, kCellPixels = 20.0f;
const int kFieldColumns = 16, kFieldRows = 10;

// Cells of a level's field, x0 and y0 the first column and row, x1 and y1 one past the last.
struct sCellBlock {
    int x0, y0, x1, y1;
};

// An island seen from above: a shore of sand around grass, its outline wobbling by the seed. `plots` draws the
// faint building grid of a level's ground over the field's cells; `water` are the cells its level document
// marks as water, drawn as lagoons, so that what the level holds for water (where swimmers get into
// trouble and water buildings stand) is water in the picture too.
void IslandShape(cCanvas& c, float cx, float cy, float rx, float ry, int seed, bool plots,
                 const std::vector<sCellBlock>& water = {}) {
    auto radius = [=](float px, float py) {
        float a = std::atan2(py - cy, px - cx);
        float wobble = 1 + 0.12f * std::sin(a * (3 + seed) + seed) + 0.06f * std::sin(a * (7 + seed) + 2.0f * seed);
        float dx = (px - cx) / rx, dy = (py - cy) / ry;
        return std::sqrt(dx * dx + dy * dy) - wobble;
    };
    c.Shape(cx - rx * 1.5f, cy - ry * 1.5f, cx + rx * 1.5f, cy + ry * 1.5f,
            [=](float px, float py) { return (radius(px, py) - 0.12f) * rx; },
            [](float, float) { return Rgb(0x5BC0EB, 0.7f); });
    c.Shape(cx - rx * 1.5f, cy - ry * 1.5f, cx + rx * 1.5f, cy + ry * 1.5f,
            [=](float px, float py) { return radius(px, py) * rx; }, [](float, float) { return kSand; });
    c.Shape(cx - rx * 1.5f, cy - ry * 1.5f, cx + rx * 1.5f, cy + ry * 1.5f,
            [=](float px, float py) { return (radius(px, py) + 0.18f) * rx; },
            [=](float px, float py) { return content::Mix(kLeaf, Rgb(0x58B368), 0.5f + 0.5f * std::sin((px + py) / 23.0f + seed)); });
    if (plots)
        for (int row = 0; row < kFieldRows; ++row)
            for (int column = 0; column < kFieldColumns; ++column) {
                const float x = kFieldLeft + column * kCellPixels, y = kFieldTop + row * kCellPixels;
                if (radius(x, y) < -0.2f && radius(x + kCellPixels, y + kCellPixels) < -0.2f &&
                    radius(x + kCellPixels, y) < -0.2f && radius(x, y + kCellPixels) < -0.2f)
                    c.RoundFrame(x, y, x + kCellPixels, y + kCellPixels, 0, 1, Rgb(0xFFFFFF, 0.18f));
            }
    // Each lagoon: a sand rim inside the island, the water over its cells and a little beyond, running into
    // the shore's shallows where it reaches the island's edge.
    for (const sCellBlock& block : water) {
        const float x0 = kFieldLeft + block.x0 * kCellPixels, y0 = kFieldTop + block.y0 * kCellPixels;
        const float x1 = kFieldLeft + block.x1 * kCellPixels, y1 = kFieldTop + block.y1 * kCellPixels;
        c.Shape(x0 - 8, y0 - 8, x1 + 8, y1 + 8,
                [=](float px, float py) {
                    return std::max(cCanvas::RoundRectDistance(px, py, x0 - 7, y0 - 7, x1 + 7, y1 + 7, 10),
                                    radius(px, py) * rx);
                },
                [](float, float) { return kSand; });
        c.Shape(x0 - 4, y0 - 4, x1 + 4, y1 + 4,
                [=](float px, float py) {
                    return std::max(cCanvas::RoundRectDistance(px, py, x0 - 3, y0 - 3, x1 + 3, y1 + 3, 8),
                                    (radius(px, py) - 0.12f) * rx);
                },
                [=](float, float py) {
                    return content::Mix(Rgb(0x7FD3F2), Rgb(0x3DA5DC), std::clamp((py - y0) / (y1 - y0), 0.0f, 1.0f));
                });
        for (float y = y0 + 6; y < y1 - 2; y += 12)
            for (float x = x0 + 4 + std::fmod(y, 24.0f) * 0.5f; x + 8 < x1; x += 22)
                c.RoundRect(x, y, x + 8, y + 2, 1, Rgb(0xFFFFFF, 0.35f), Rgb(0xFFFFFF, 0.35f));
    }
}

// The sea chart of the level map and the ground of each level.
void Islands() {
    cCanvas chart(512, 384);
    chart.Gradient(Rgb(0x2B8FC7), Rgb(0x145E93));
    for (int y = 12; y < 384; y += 22)
        for (int x = (y / 22) % 2 * 18; x < 512; x += 36)
            chart.RoundRect(float(x), float(y), float(x + 14), float(y + 2), 1, Rgb(0xFFFFFF, 0.16f), Rgb(0xFFFFFF, 0.16f));
    // The routes between the islands as dotted lines, drawn under them.
    const float islands[3][2] = {{120, 270}, {260, 150}, {410, 250}};
    for (int i = 0; i < 2; ++i)
        for (float t = 0; t <= 1; t += 0.06f) {
            float x = islands[i][0] + (islands[i + 1][0] - islands[i][0]) * t;
            float y = islands[i][1] + (islands[i + 1][1] - islands[i][1]) * t;
            chart.Circle(x, y, 2.5f, Rgb(0xFFF6E2, 0.9f), Rgb(0xFFF6E2, 0.9f));
        }
    for (int i = 0; i < 3; ++i)
        IslandShape(chart, islands[i][0], islands[i][1], 58 - i * 4.0f, 36, i + 1, false);
    // A compass rose in the bottom right corner: the top right one lies under the global panel's Menu button.
    const float rx = 466, ry = 334;
    chart.Circle(rx, ry, 30, Rgb(0xFFF6E2, 0.85f), Rgb(0xF0D9A0, 0.85f));
    chart.Polygon({rx, ry - 30, rx + 6, ry, rx, ry + 30, rx - 6, ry}, kInk);
    chart.Polygon({rx - 30, ry, rx, ry - 6, rx + 30, ry, rx, ry + 6}, Rgb(0x5E6A75));
    chart.Polygon({rx, ry - 30, rx + 6, ry, rx - 6, ry}, kCoral);
    Save("data/textures/tex_map.png", chart);

    // The water cells of each level's document (data/levels/location*.xml): a cove on Palm Cove's south
    // shore, the lagoon of Coral Bay, the bay in Sunset Isle's south-west corner. A content test finds
    // every water cell of the documents drawn as water here.
    const std::vector<sCellBlock> water[3] = {{{2, 9, 3, 10}}, {{5, 9, 11, 10}}, {{0, 8, 4, 10}}};
    for (int level = 1; level <= 3; ++level) {
        cCanvas ground(512, 384);
        ground.Gradient(Rgb(0x3DA5DC), Rgb(0x1A6FA6));
        for (int y = 10; y < 384; y += 18)
            for (int x = (y / 18 + level) % 2 * 16; x < 512; x += 32)
                ground.RoundRect(float(x), float(y), float(x + 12), float(y + 2), 1, Rgb(0xFFFFFF, 0.2f), Rgb(0xFFFFFF, 0.2f));
        IslandShape(ground, 256, 200, 190 - level * 12.0f, 130 - level * 6.0f, level, true, water[level - 1]);
        Save("data/textures/tex_island_" + std::to_string(level) + ".png", ground);
    }
}

// The level map's location pin as the level button reads its atlas, 4 x 2 cells: normal, hover, pressed,
// passed / disabled, passed hover, passed pressed, and a disabled cell again. A passed location flies a
// green flag.
void LocationPin() {
    cCanvas pin(256, 128);
    struct sCell {
        bool passed, hover, pressed, disabled;
    } cells[8] = {{false, false, false, false}, {false, true, false, false}, {false, false, true, false},
                  {true, false, false, false},  {false, false, false, true}, {true, true, false, false},
                  {true, false, true, false},   {false, false, false, true}};
    for (int i = 0; i < 8; ++i) {
        const sCell& cell = cells[i];
        float x = (i % 4) * 64.0f, y = (i / 4) * 64.0f;
        sColour flag = cell.passed ? Rgb(0x3FB950) : kCoral;
        if (cell.hover)
            flag = content::Mix(flag, kWhite, 0.35f);
        if (cell.pressed)
            flag = content::Mix(flag, Rgb(0x000000), 0.25f);
        if (cell.disabled)
            flag = Rgb(0x9AA5AF);
        float dip = cell.pressed ? 2.0f : 0.0f;
        pin.Circle(x + 32, y + 52, 11, Rgb(0, 0.35f), Rgb(0, 0.0f));
        pin.RoundRect(x + 29, y + 10 + dip, x + 33, y + 52, 1.5f, Rgb(0x8A5A2B), Rgb(0x5E3A1A));
        pin.Polygon({x + 33, y + 10 + dip, x + 58, y + 19 + dip, x + 33, y + 29 + dip}, flag);
        pin.Circle(x + 31, y + 10 + dip, 4, kWhite, Rgb(0xDDE3E8));
        if (cell.passed) {
            pin.Polygon({x + 37, y + 19 + dip, x + 40, y + 16 + dip, x + 42, y + 19 + dip, x + 40, y + 23 + dip}, kWhite);
            pin.Polygon({x + 40, y + 23 + dip, x + 47, y + 13 + dip, x + 49, y + 15 + dip, x + 42, y + 25 + dip}, kWhite);
        }
    }
    Save("data/textures/tex_location.png", pin);
}

// The building actions and what the panel counts, each a shape of its own so that no two read alike at
// button size: a coin leaving a house (sell), a price tag (buy), a spanner (repair), an arrow up (upgrade),
// a piece of road (road), planks and bricks (materials), a builder in a hard hat (workers) and a guest with
// a suitcase (the tourists waiting for a place).
void HouseShape(cCanvas& c, float x0, float y0, float x1, float y1) {
    const float roof = y0 + (y1 - y0) * 0.42f, mid = (x0 + x1) * 0.5f;
    c.RoundRect(x0 + 3, roof - 1, x1 - 3, y1, 1.5f, kCream, Rgb(0xE8D6B0));
    c.Polygon({x0, roof + 1, mid, y0, x1, roof + 1}, kCoral);
    c.RoundRect(mid - 4, y1 - 12, mid + 4, y1, 1, Rgb(0x8A5A12), Rgb(0x6B4410));
}

void Coin(cCanvas& c, float cx, float cy, float r, cFace* sign) {
    c.Circle(cx, cy, r, Rgb(0xFFEB8A), Rgb(0xE0A020));
    c.Ring(cx, cy, r, 2.5f, Rgb(0x8A5A12));
    if (sign)
        sign->DrawCentred(c, "$", static_cast<int>(cx), static_cast<int>(cy + r * 0.42f), Rgb(0x8A5A12));
}

void ActionIcons() {
    cFace small;
    const bool hasSmall = Font(small, "DejaVuSans-Bold.ttf", 18);

    // Sell: the house goes, the coin comes out to the player along the green arrow.
    cCanvas sell(64, 64);
    HouseShape(sell, 2, 4, 38, 44);
    sell.Polygon({24, 44, 40, 36, 40, 52}, Rgb(0x2F9E44));
    sell.RoundRect(14, 40, 28, 48, 1, Rgb(0x2F9E44), Rgb(0x2F9E44));
    Coin(sell, 48, 44, 15, hasSmall ? &small : nullptr);
    Save("data/textures/tex_icon_sell.png", sell);

    // Buy: a price tag on its string.
    cCanvas buy(64, 64);
    buy.Polygon({4, 22, 20, 6, 58, 6, 58, 58, 20, 58, 4, 42}, Rgb(0x8A5A12));
    buy.Polygon({7, 23, 21, 9, 55, 9, 55, 55, 21, 55, 7, 41}, Rgb(0xFFD66B));
    buy.Circle(18, 32, 5, Rgb(0x8A5A12), Rgb(0x8A5A12));
    buy.Circle(18, 32, 2.5f, kWhite, kWhite);
    cFace big;
    if (Font(big, "DejaVuSans-Bold.ttf", 30))
        big.DrawCentred(buy, "$", 39, 43, Rgb(0x2F9E44));
    Save("data/textures/tex_icon_buy.png", buy);

    // Upgrade: a broad green arrow pointing up over a step.
    cCanvas upgrade(64, 64);
    upgrade.Circle(32, 32, 30, kWhite, Rgb(0xE4F6E8));
    upgrade.Ring(32, 32, 30, 3, Rgb(0x2F9E44));
    upgrade.Polygon({32, 8, 52, 31, 12, 31}, Rgb(0x3FB950));
    upgrade.RoundRect(24, 30, 40, 50, 0, Rgb(0x3FB950), Rgb(0x2F9E44));
    upgrade.Polygon({32, 14, 44, 27, 20, 27}, Rgb(0x8FE39B));
    Save("data/textures/tex_icon_upgrade.png", upgrade);

    // Road: a straight grey piece with kerbs and a dashed middle line, over sand.
    cCanvas road(64, 64);
    road.RoundRect(2, 2, 62, 62, 8, kSand, Rgb(0xE2C27A));
    road.Polygon({20, 2, 44, 2, 56, 62, 8, 62}, Rgb(0x6F7A85));
    road.Polygon({18, 2, 21, 2, 9, 62, 5, 62}, kCream);
    road.Polygon({43, 2, 46, 2, 59, 62, 55, 62}, kCream);
    for (int dash = 0; dash < 4; ++dash) {
        const float y0 = 5.0f + dash * 15.0f, y1 = y0 + 8.0f;
        road.Polygon({31, y0, 33, y0, 33.5f, y1, 30.5f, y1}, kWhite);
    }
    Save("data/textures/tex_icon_road.png", road);

    // Materials: a stack of planks with two bricks on top.
    cCanvas materials(64, 64);
    for (int plank = 0; plank < 3; ++plank) {
        const float y = 56.0f - plank * 10.0f, shift = plank % 2 ? 4.0f : 0.0f;
        materials.RoundRect(4 + shift, y - 9, 56 + shift, y, 2, Rgb(0xE0A060), Rgb(0xA8682A));
        materials.Polygon({10 + shift, y - 5, 50 + shift, y - 5, 50 + shift, y - 4, 10 + shift, y - 4}, Rgb(0x8A5A2A));
        materials.Circle(8 + shift, y - 4.5f, 2.2f, Rgb(0x8A5A2A), Rgb(0x8A5A2A));
    }
    materials.RoundRect(10, 10, 32, 26, 1.5f, Rgb(0xE0684A), Rgb(0xB04028));
    materials.RoundRect(32, 10, 54, 26, 1.5f, Rgb(0xD65A3E), Rgb(0xA03822));
    materials.RoundFrame(10, 10, 32, 26, 1.5f, 1.2f, Rgb(0x7A2A18));
    materials.RoundFrame(32, 10, 54, 26, 1.5f, 1.2f, Rgb(0x7A2A18));
    Save("data/textures/tex_icon_materials.png", materials);

    // Workers: one builder in a yellow hard hat and an orange vest.
    cCanvas worker(64, 64);
    worker.RoundRect(14, 34, 50, 63, 11, Rgb(0x2F6FB0), Rgb(0x1E4F88));
    worker.Polygon({20, 36, 44, 36, 42, 62, 22, 62}, Rgb(0xFF8C1A));
    worker.Polygon({22, 46, 42, 46, 42, 50, 22, 50}, Rgb(0xFFF0A0));
    worker.Circle(32, 23, 11, Rgb(0xF1C7A0), Rgb(0xE0B088));
    worker.Shape(18, 6, 46, 20, [](float px, float py) { return std::max(std::hypot((px - 32) / 13, (py - 19) / 12) - 1, py - 19) * 12; },
                 [](float, float) { return Rgb(0xFFD21A); });
    worker.RoundRect(15, 17, 49, 21, 2, Rgb(0xE0A800), Rgb(0xC89000));
    Save("data/textures/tex_icon_worker.png", worker);

    // Tourists on their way, waiting for a free place: a guest with a suitcase.
    cCanvas waiting(64, 64);
    waiting.RoundRect(10, 34, 38, 63, 10, kSea, kSea);
    waiting.Circle(24, 22, 10, Rgb(0xF1C7A0), Rgb(0xE0B088));
    waiting.RoundFrame(43, 28, 53, 38, 2, 2.5f, Rgb(0x5E3A1A));
    waiting.RoundRect(34, 36, 62, 62, 4, Rgb(0xC8843C), Rgb(0x8A5A2B));
    waiting.RoundRect(34, 47, 62, 50, 0, Rgb(0x5E3A1A), Rgb(0x5E3A1A));
    Save("data/textures/tex_icon_waiting.png", waiting);
}

// The cups of a location's best result and the small signs of the panels.
void CupsAndIcons() {
    struct sCup {
        const char* file;
        sColour light, dark;
    } cups[] = {{"data/textures/tex_cup_passed.png", Rgb(0x8FE39B), Rgb(0x2F9E44)},
                {"data/textures/tex_cup_bronze.png", Rgb(0xF2B27A), Rgb(0x9A5A2A)},
                {"data/textures/tex_cup_silver.png", Rgb(0xF4F6F8), Rgb(0x8A96A3)},
                {"data/textures/tex_cup_gold.png", Rgb(0xFFEB8A), Rgb(0xC98A12)}};
    for (const sCup& cup : cups) {
        cCanvas c(64, 64);
        c.RoundRect(20, 52, 44, 60, 2, cup.dark, cup.dark);
        c.RoundRect(28, 38, 36, 54, 1, cup.light, cup.dark);
        c.Ring(14, 22, 9, 3, cup.dark);
        c.Ring(50, 22, 9, 3, cup.dark);
        c.Shape(12, 6, 52, 42, [](float px, float py) {
            return std::max(std::hypot((px - 32) / 20, (py - 12) / 30) - 1, 12 - py) * 20;
        }, [&cup](float px, float) { return content::Mix(cup.light, cup.dark, std::fabs(px - 26) / 26); });
        Save(cup.file, c);
    }

    cCanvas money(64, 64);
    money.Circle(32, 32, 28, Rgb(0xFFEB8A), Rgb(0xE0A020));
    money.Ring(32, 32, 28, 3, Rgb(0x8A5A12));
    cFace sign;
    if (Font(sign, "DejaVuSans-Bold.ttf", 34))
        sign.DrawCentred(money, "$", 32, 45, Rgb(0x8A5A12));
    Save("data/textures/tex_icon_money.png", money);

    cCanvas research(64, 64);
    research.Polygon({24, 6, 40, 6, 40, 12, 24, 12}, Rgb(0x5E6A75));
    research.Polygon({27, 12, 37, 12, 37, 28, 27, 28}, Rgb(0xDDEFF8));
    research.Polygon({27, 28, 37, 28, 56, 56, 8, 56}, Rgb(0xDDEFF8));
    research.Polygon({20, 40, 44, 40, 53, 54, 11, 54}, Rgb(0x4CC38A));
    research.Circle(28, 47, 3, kWhite, kWhite);
    research.Circle(38, 50, 2, kWhite, kWhite);
    Save("data/textures/tex_icon_research.png", research);

    cCanvas time(64, 64);
    time.Circle(32, 32, 27, kWhite, Rgb(0xE8F4FB));
    time.Ring(32, 32, 27, 4, kInk);
    time.Polygon({30, 12, 34, 12, 34, 34, 30, 34}, kInk);
    time.Polygon({30, 30, 46, 40, 44, 43, 30, 35}, kCoral);
    Save("data/textures/tex_icon_time.png", time);

    cCanvas people(64, 64);
    for (int i = 0; i < 2; ++i) {
        float x = i ? 42.0f : 24.0f;
        sColour shirt = i ? kSea : kCoral;
        people.RoundRect(x - 13, 34, x + 13, 62, 10, shirt, shirt);
        people.Circle(x, 22, 10, Rgb(0xF1C7A0), Rgb(0xE0B088));
    }
    Save("data/textures/tex_icon_people.png", people);

    // The lighthouse's beacon: a lamp under its cap, throwing light to both sides.
    cCanvas beacon(64, 64);
    beacon.Polygon({32, 30, 4, 18, 4, 42}, Rgb(0xFFE680, 0.7f));
    beacon.Polygon({32, 30, 60, 18, 60, 42}, Rgb(0xFFE680, 0.7f));
    beacon.RoundRect(22, 40, 42, 60, 2, kWhite, Rgb(0xDDE3E8));
    beacon.RoundRect(22, 46, 42, 52, 0, kCoral, kCoral);
    beacon.Circle(32, 30, 10, Rgb(0xFFF6C0), Rgb(0xF0A030));
    beacon.Polygon({20, 20, 32, 8, 44, 20}, kCoral);
    Save("data/textures/tex_icon_beacon.png", beacon);

    // Demolition: a little house under a red cross, the cross of the demolish cursor.
    cCanvas demolish(64, 64);
    demolish.RoundRect(14, 30, 50, 58, 2, Rgb(0xFFF6E2), Rgb(0xE8D6B0));
    demolish.Polygon({8, 32, 32, 10, 56, 32}, kCoral);
    demolish.RoundRect(27, 42, 37, 58, 1, Rgb(0x8A5A12), Rgb(0x6B4410));
    demolish.Polygon({6, 14, 14, 6, 58, 50, 50, 58}, Rgb(0xFFFFFF, 0.9f));
    demolish.Polygon({50, 6, 58, 14, 14, 58, 6, 50}, Rgb(0xFFFFFF, 0.9f));
    demolish.Polygon({9, 14, 14, 9, 55, 50, 50, 55}, Rgb(0xD63C2E));
    demolish.Polygon({50, 9, 55, 14, 14, 55, 9, 50}, Rgb(0xD63C2E));
    Save("data/textures/tex_icon_demolish.png", demolish);

    ActionIcons();

    // A soft round glow for highlights and effects.
    cCanvas glow(64, 64);
    glow.Circle(32, 32, 31, Rgb(0xFFF6C0, 0.9f), Rgb(0xFFD66B, 0.0f));
    Save("data/textures/tex_glow.png", glow);
}

// The gauges that follow a clip's position (the income period, a research): a clock face in eight frames
// side by side, its coral sector growing from nothing to whole, clockwise from the top.
void Gauge() {
    const int kFrames = 8;
    const float kSize = 64.0f, kPi = 3.14159265f;
    cCanvas gauge(kFrames * 64, 64);
    for (int f = 0; f < kFrames; ++f) {
        const float cx = f * kSize + 32.0f, cy = 32.0f, r = 23.0f;
        gauge.Circle(cx, cy, 27, kWhite, Rgb(0xE8F4FB));
        const float share = static_cast<float>(f) / (kFrames - 1);
        const int steps = static_cast<int>(std::ceil(share * 32.0f));
        for (int i = 0; i < steps; ++i) {
            const float a0 = 2.0f * kPi * share * i / steps, a1 = 2.0f * kPi * share * (i + 1) / steps;
            gauge.Polygon({cx, cy, cx + r * std::sin(a0), cy - r * std::cos(a0), cx + r * std::sin(a1),
                           cy - r * std::cos(a1)},
                          kCoral);
        }
        gauge.Ring(cx, cy, 27, 4, kInk);
    }
    Save("data/textures/tex_gauge.png", gauge);
}

// The strip of the global panel across the top of the map and the in-level bar along the bottom.
void Strips() {
    cCanvas strip(512, 64);
    // Deep and nearly opaque, with a faint sheen: the white figures on it stand out over any map.
    strip.RoundRect(2, 2, 510, 60, 16, Rgb(0x17557F, 0.97f), Rgb(0x0E4A78, 0.97f));
    strip.RoundFrame(2, 2, 510, 60, 16, 3, kCream);
    strip.RoundRect(10, 6, 502, 22, 8, Rgb(0xFFFFFF, 0.1f), Rgb(0xFFFFFF, 0.02f));
    Save("data/textures/tex_panel_strip.png", strip);

    cCanvas bar(512, 128);
    bar.RoundRect(2, 8, 510, 126, 20, Rgb(0xF3E1B8, 0.97f), Rgb(0xD9BF8A, 0.97f));
    bar.RoundFrame(2, 8, 510, 126, 20, 3, Rgb(0x8A6D3B));
    // Plates behind the page buttons and their counters (the panel's buttons stand 60 units apart from
    // x = 48; the picture is half as wide as the bar).
    for (int slot = 0; slot < 7; ++slot)
        bar.RoundRect(10.0f + slot * 30, 16, 38.0f + slot * 30, 114, 8, Rgb(0x8A6D3B, 0.22f), Rgb(0x8A6D3B, 0.08f));
    Save("data/textures/tex_hud.png", bar);
}

// The cells of a level's placement overlay: four pictures, each a quarter of the texture a side, with their
// corners at (0, 0), (0.5, 0), (0, 0.5) and (0.5, 0.5) of it: nothing shown, a free cell, a cell the
// building fits on, a cell it does not.
void Cells() {
    cCanvas cells(64, 64);
    const float corners[4][2] = {{0, 0}, {32, 0}, {0, 32}, {32, 32}};
    const sColour fills[4] = {Rgb(0xFFFFFF, 0.0f), Rgb(0xFFFFFF, 0.16f), Rgb(0x3FB950, 0.5f),
                              Rgb(0xE5484D, 0.5f)};
    const sColour edges[4] = {Rgb(0xFFFFFF, 0.0f), Rgb(0xFFFFFF, 0.45f), Rgb(0xB9F5C4, 0.9f),
                              Rgb(0xFFC2C4, 0.9f)};
    for (int i = 1; i < 4; ++i) {
        const float x = corners[i][0], y = corners[i][1];
        cells.RoundRect(x + 1, y + 1, x + 15, y + 15, 2, fills[i], fills[i]);
        cells.RoundFrame(x + 1, y + 1, x + 15, y + 15, 2, 1, edges[i]);
    }
    Save("data/textures/tex_cells.png", cells);
}

// The buildings seen from above at a slant: a body in the kind's colour under a roof, with windows; a ground
// plot is a fenced patch of sand.
void Buildings() {
    struct sKind {
        const char* name;
        sColour wall, roof;
        int floors;
    } kinds[] = {{"hotel", Rgb(0xFFF6E2), Rgb(0xE5484D), 3},  {"income", Rgb(0xF6E7C8), Rgb(0x2B8FC7), 1},
                 {"rating", Rgb(0xE8F5E9), Rgb(0x3FB950), 1}, {"help", Rgb(0xF4F6F8), Rgb(0xF0A030), 2},
                 {"hq", Rgb(0xEDE7F6), Rgb(0x6E56CF), 2},     {"custom", Rgb(0xFDEBD0), Rgb(0x8A5A2B), 1}};
    for (const sKind& kind : kinds) {
        cCanvas picture(64, 64);
        picture.Circle(32, 56, 24, Rgb(0, 0.25f), Rgb(0, 0.0f));
        picture.RoundRect(10, 24, 54, 58, 3, kind.wall, content::Mix(kind.wall, Rgb(0x000000), 0.15f));
        picture.Polygon({6, 26, 32, 6, 58, 26}, kind.roof);
        for (int floor = 0; floor < kind.floors; ++floor)
            for (int w = 0; w < 3; ++w) {
                const float x = 16.0f + w * 12, y = 50.0f - floor * 9;
                picture.RoundRect(x, y - 6, x + 6, y, 1, Rgb(0x5BC0EB), Rgb(0x2B8FC7));
            }
        Save(std::string("data/textures/tex_bld_") + kind.name + ".png", picture);
    }
    cCanvas ground(64, 64);
    ground.RoundRect(4, 4, 60, 60, 4, kSand, content::Mix(kSand, Rgb(0x8A5A2B), 0.2f));
    ground.RoundFrame(4, 4, 60, 60, 4, 2, Rgb(0x8A5A2B));
    Save("data/textures/tex_bld_ground.png", ground);
}

// Road tiles, one per road shape: shape = 8 x road above + 4 x road left + 2 x road below + 1 x road
// right; the paving runs from the tile's middle to every side that has road.
void Roads() {
    const sColour stone = Rgb(0xB8B2A6), kerb = Rgb(0x8C8578);
    for (int shape = 0; shape < 16; ++shape) {
        cCanvas tile(32, 32);
        const bool up = shape & 8, left = shape & 4, down = shape & 2, right = shape & 1;
        const float x0 = left ? 0.0f : 9.0f, x1 = right ? 32.0f : 23.0f;
        const float y0 = up ? 0.0f : 9.0f, y1 = down ? 32.0f : 23.0f;
        tile.RoundRect(8, 8, 24, 24, 3, kerb, kerb);
        if (left || right)
            tile.RoundRect(x0, 8, x1, 24, 0, kerb, kerb);
        if (up || down)
            tile.RoundRect(8, y0, 24, y1, 0, kerb, kerb);
        tile.RoundRect(10, 10, 22, 22, 2, stone, stone);
        if (left || right)
            tile.RoundRect(x0 == 0 ? 0.0f : 10.0f, 10, x1 == 32 ? 32.0f : 22.0f, 22, 0, stone, stone);
        if (up || down)
            tile.RoundRect(10, y0 == 0 ? 0.0f : 10.0f, 22, y1 == 32 ? 32.0f : 22.0f, 0, stone, stone);
        Save("data/textures/tex_road_" + std::to_string(shape) + ".png", tile);
    }
}

// ---- Earning buildings ----
// The sign over a broken building (a spanner on an orange disc) and the area an income building serves
// (a soft green square with a dashed edge).
void EarningSigns() {
    cCanvas repair(64, 64);
    repair.Circle(32, 32, 29, Rgb(0xFFB347), Rgb(0xE07020));
    repair.Ring(32, 32, 29, 3, kInk);
    repair.Polygon({18, 42, 38, 22, 43, 27, 23, 47}, kInk);
    repair.Circle(42, 22, 9, kInk, kInk);
    repair.Circle(46, 18, 4, Rgb(0xFFB347), Rgb(0xFFB347));
    Save("data/textures/tex_repair.png", repair);

    cCanvas range(64, 64);
    range.RoundRect(1, 1, 63, 63, 6, Rgb(0x3FB950, 0.22f), Rgb(0x3FB950, 0.12f));
    for (int dash = 0; dash < 8; ++dash) {
        const float at = 4.0f + dash * 7.5f;
        range.RoundRect(at, 1, at + 4, 3, 0, Rgb(0xB9F5C4, 0.9f), Rgb(0xB9F5C4, 0.9f));
        range.RoundRect(at, 61, at + 4, 63, 0, Rgb(0xB9F5C4, 0.9f), Rgb(0xB9F5C4, 0.9f));
        range.RoundRect(1, at, 3, at + 4, 0, Rgb(0xB9F5C4, 0.9f), Rgb(0xB9F5C4, 0.9f));
        range.RoundRect(61, at, 63, at + 4, 0, Rgb(0xB9F5C4, 0.9f), Rgb(0xB9F5C4, 0.9f));
    }
    Save("data/textures/tex_range.png", range);
}

// The things the tide leaves on a beach: a scallop shell, a starfish and a bottle with a message.
void Shell(cCanvas& c, float cx, float cy, float size) {
    const float s = size / 64.0f;
    c.Shape(cx - 28 * s, cy - 26 * s, cx + 28 * s, cy + 24 * s, [=](float px, float py) {
        // A fan: inside the circle round its hinge and above the hinge.
        float dx = (px - cx) / s, dy = (py - (cy + 22 * s)) / s;
        return std::max(std::hypot(dx, dy) - 46, std::fabs(dx) - 2 - (-dy) * 0.62f) * s;
    }, [=](float, float py) { return content::Mix(Rgb(0xFFE2C0), Rgb(0xF0735A), (py - (cy - 26 * s)) / (50 * s)); });
    for (int rib = -2; rib <= 2; ++rib)
        c.Polygon({cx - 0.8f * s, cy + 20 * s, cx + 0.8f * s, cy + 20 * s, cx + (rib * 10 + 1.2f) * s, cy - 18 * s,
                   cx + (rib * 10 - 1.2f) * s, cy - 18 * s},
                  Rgb(0xB5503A, 0.55f));
    c.RoundRect(cx - 8 * s, cy + 18 * s, cx + 8 * s, cy + 26 * s, 2 * s, Rgb(0xF9B27A), Rgb(0xB5503A));
}

void Star(cCanvas& c, float cx, float cy, float size) {
    const float s = size / 64.0f;
    for (int arm = 0; arm < 5; ++arm) {
        float angle = -1.5708f + arm * 1.2566f;
        float tx = cx + std::cos(angle) * 28 * s, ty = cy + std::sin(angle) * 28 * s;
        float lx = cx + std::cos(angle - 0.6f) * 9 * s, ly = cy + std::sin(angle - 0.6f) * 9 * s;
        float rx = cx + std::cos(angle + 0.6f) * 9 * s, ry = cy + std::sin(angle + 0.6f) * 9 * s;
        c.Polygon({lx, ly, tx, ty, rx, ry, cx, cy}, Rgb(0xF29E38));
    }
    c.Circle(cx, cy, 10 * s, Rgb(0xFFD66B), Rgb(0xF29E38));
    for (int dot = 0; dot < 5; ++dot) {
        float angle = -1.5708f + dot * 1.2566f;
        c.Circle(cx + std::cos(angle) * 15 * s, cy + std::sin(angle) * 15 * s, 2 * s, Rgb(0xFFF6C0), Rgb(0xFFF6C0));
    }
}

void Bottle(cCanvas& c, float cx, float cy, float size) {
    const float s = size / 64.0f;
    c.RoundRect(cx - 12 * s, cy - 8 * s, cx + 12 * s, cy + 28 * s, 8 * s, Rgb(0x8FE39B, 0.9f), Rgb(0x2F9E44, 0.9f));
    c.RoundRect(cx - 5 * s, cy - 26 * s, cx + 5 * s, cy - 4 * s, 3 * s, Rgb(0x8FE39B, 0.9f), Rgb(0x4CC38A, 0.9f));
    c.RoundRect(cx - 6 * s, cy - 30 * s, cx + 6 * s, cy - 22 * s, 2 * s, Rgb(0xC9A06A), Rgb(0x8A5A2B));
    // The rolled message inside.
    c.RoundRect(cx - 6 * s, cy + 2 * s, cx + 6 * s, cy + 20 * s, 3 * s, kCream, Rgb(0xF0D9A0));
    c.RoundRect(cx - 8 * s, cy - 4 * s, cx - 4 * s, cy + 20 * s, 2 * s, Rgb(0xFFFFFF, 0.45f), Rgb(0xFFFFFF, 0.1f));
}

// The hidden-object picture, the things to find and the pair cards.
void StoryGames() {
    cCanvas beach(512, 256);
    beach.Gradient(Rgb(0x7CC8F2), Rgb(0xD8F1FF));
    beach.Shape(0, 70, 512, 140, [](float px, float py) { return 90 + std::sin(px / 30.0f) * 5 - py; },
                [](float, float py) { return content::Mix(kSea, kSeaDeep, (py - 70) / 70); });
    beach.Shape(0, 100, 512, 256, [](float px, float py) { return 120 + std::sin(px / 45.0f) * 8 - py; },
                [](float, float py) { return content::Mix(Rgb(0xFFF0C8), kSand, (py - 100) / 156); });
    // Foam along the water line, pebbles and seaweed to hide the things among.
    for (int x = 0; x < 512; x += 24)
        beach.Circle(x + 12.0f, 118 + std::sin((x + 12) / 45.0f) * 8, 7, Rgb(0xFFFFFF, 0.8f), Rgb(0xFFFFFF, 0.0f));
    for (int i = 0; i < 40; ++i) {
        float x = float((i * 97) % 500 + 6), y = float(140 + (i * 53) % 110);
        beach.Circle(x, y, 2.0f + (i % 4), Rgb(0xC9B48A), Rgb(0xA08A60));
    }
    for (int i = 0; i < 9; ++i) {
        float x = float((i * 131) % 480 + 16), y = float(150 + (i * 71) % 90);
        beach.Shape(x - 14, y - 4, x + 14, y + 4, [x, y](float px, float py) {
            return std::fabs(py - (y + std::sin((px - x) / 4.0f) * 2)) - 1.5f;
        }, [](float, float) { return Rgb(0x3C9A4A, 0.8f); });
    }
    Save("data/textures/tex_ispy_beach.png", beach);

    const struct {
        const char* file;
        void (*draw)(cCanvas&, float, float, float);
    } things[] = {{"data/textures/tex_find_shell.png", Shell},
                  {"data/textures/tex_find_star.png", Star},
                  {"data/textures/tex_find_bottle.png", Bottle}};
    for (const auto& thing : things) {
        cCanvas c(64, 64);
        thing.draw(c, 32, 32, 60);
        Save(thing.file, c);
        // The outline its slot shows until it is found: the same shape in a dark, see-through shade.
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < c.Width(); ++x) {
                sColour& pixel = c.At(x, y);
                pixel = {0.1f, 0.16f, 0.2f, pixel.a * 0.7f};
            }
        std::string contour = thing.file;
        contour.replace(contour.rfind(".png"), 4, "_contour.png");
        Save(contour, c);
    }

    cCanvas front(64, 96);
    front.RoundRect(2, 2, 62, 94, 8, kCream, Rgb(0xF0D9A0));
    front.RoundFrame(2, 2, 62, 94, 8, 2.5f, Rgb(0x8A6D3B));
    Save("data/textures/tex_card_front.png", front);
    cCanvas back(64, 96);
    back.RoundRect(2, 2, 62, 94, 8, Rgb(0x5BC0EB), Rgb(0x1F78B4));
    back.RoundFrame(2, 2, 62, 94, 8, 2.5f, Rgb(0x0B3C5D));
    for (int i = 0; i < 3; ++i) {
        float y = 30.0f + i * 18;
        back.Shape(10, y - 5, 54, y + 5, [y](float px, float py) {
            return std::fabs(py - (y + std::sin((px - 10) / 6.0f) * 3)) - 1.8f;
        }, [](float, float) { return Rgb(0xFFFFFF, 0.7f); });
    }
    Save("data/textures/tex_card_back.png", back);
}

// What a story request points at: Tom's sailing boat with his crew's flag on a little wake; a coral ring
// with a white rim, a coral arrow with a white rim pointing down, and the pointer's shaft (a coral band
// between white edges, stretched along its length).
void StoryMarks() {
    cCanvas boat(96, 72);
    boat.Circle(48, 60, 40, Rgb(0xFFFFFF, 0.45f), Rgb(0xFFFFFF, 0.0f));
    boat.Polygon({8, 46, 88, 46, 76, 62, 20, 62}, Rgb(0x8A4B2B));
    boat.Polygon({8, 46, 88, 46, 86, 50, 10, 50}, Rgb(0xF0D9A0));
    boat.RoundRect(46, 6, 50, 47, 1, Rgb(0x6B4A2B), Rgb(0x4A3020));
    boat.Polygon({52, 8, 52, 42, 82, 42}, kWhite);
    boat.Polygon({44, 12, 44, 42, 18, 42}, Rgb(0xFFF6E2));
    boat.Polygon({50, 4, 64, 8, 50, 12}, kCoral);
    for (int port = 0; port < 3; ++port)
        boat.Circle(34.0f + port * 14, 55, 2.5f, Rgb(0xF0D9A0), Rgb(0xC9A06A));
    Save("data/textures/tex_boat.png", boat);

    cCanvas ring(128, 128);
    ring.Ring(64, 64, 54, 12, kWhite);
    ring.Ring(64, 64, 54, 7, kCoral);
    Save("data/textures/tex_marker_ring.png", ring);

    // A shaft and a head, each convex: the white rim, then the coral inside.
    cCanvas arrow(48, 56);
    arrow.Polygon({14, 1, 34, 1, 34, 28, 14, 28}, kWhite);
    arrow.Polygon({1, 24, 47, 24, 24, 55}, kWhite);
    arrow.Polygon({18, 5, 30, 5, 30, 30, 18, 30}, kCoral);
    arrow.Polygon({8, 28, 40, 28, 24, 48}, kCoral);
    Save("data/textures/tex_marker_arrow.png", arrow);

    cCanvas shaft(4, 12);
    shaft.RoundRect(0, 0, 4, 12, 0, kWhite, kWhite);
    shaft.RoundRect(0, 3, 4, 9, 0, kCoral, kCoral);
    Save("data/textures/tex_pointer.png", shaft);
}

// The drowning tourist and the rescue: a swimmer waving in rings of splashing water, the tourist lifted on
// the helicopter's rope, and the rescue helicopter seen from the side.
void Rescue() {
    const sColour skin = Rgb(0xF2C29B), hair = Rgb(0x5A3A22), shirt = kCoral;
    cCanvas swimmer(64, 64);
    swimmer.Circle(32, 40, 26, Rgb(0x5BC0EB, 0.55f), Rgb(0x5BC0EB, 0.0f));
    swimmer.Ring(32, 42, 20, 2, Rgb(0xFFFFFF, 0.7f));
    swimmer.Ring(32, 42, 12, 2, Rgb(0xFFFFFF, 0.8f));
    // Both arms up, out of the water.
    swimmer.Polygon({22, 36, 26, 36, 16, 12, 12, 14}, skin);
    swimmer.Polygon({38, 36, 42, 36, 52, 14, 48, 12}, skin);
    swimmer.Circle(14, 12, 4, skin, skin);
    swimmer.Circle(50, 12, 4, skin, skin);
    swimmer.RoundRect(22, 34, 42, 44, 4, shirt, content::Mix(shirt, Rgb(0x000000), 0.2f));
    swimmer.Circle(32, 28, 9, skin, content::Mix(skin, Rgb(0x000000), 0.1f));
    swimmer.RoundRect(23, 18, 41, 25, 4, hair, hair);
    swimmer.Circle(29, 28, 1.5f, kInk, kInk);
    swimmer.Circle(35, 28, 1.5f, kInk, kInk);
    swimmer.Circle(32, 33, 2.5f, Rgb(0x8A2B2B), Rgb(0x8A2B2B));
    // The water line over the body.
    swimmer.Shape(2, 38, 62, 62, [](float px, float py) {
        const float dx = (px - 32) / 30, dy = (py - 50) / 11 - std::sin(px / 5.0f) * 0.08f;
        return (std::sqrt(dx * dx + dy * dy) - 1) * 11;
    }, [](float, float py) { return content::Mix(Rgb(0x5BC0EB, 0.9f), Rgb(0x2B8FC7, 0.0f), (py - 40) / 22); });
    Save("data/textures/tex_swimmer.png", swimmer);

    cCanvas lifted(64, 64);
    lifted.RoundRect(31, 0, 33, 30, 1, Rgb(0xE8E0D0), Rgb(0xB0A890));
    lifted.RoundRect(24, 22, 40, 30, 3, Rgb(0xF0A030), Rgb(0xC07010));
    lifted.Polygon({24, 30, 28, 30, 18, 8, 14, 10}, skin);
    lifted.Polygon({36, 30, 40, 30, 50, 10, 46, 8}, skin);
    lifted.RoundRect(24, 30, 40, 46, 4, shirt, content::Mix(shirt, Rgb(0x000000), 0.2f));
    lifted.Circle(32, 22, 8, skin, content::Mix(skin, Rgb(0x000000), 0.1f));
    lifted.RoundRect(24, 13, 40, 19, 4, hair, hair);
    lifted.Polygon({25, 46, 30, 46, 28, 62, 24, 62}, Rgb(0x2B8FC7));
    lifted.Polygon({34, 46, 39, 46, 40, 62, 36, 62}, Rgb(0x2B8FC7));
    Save("data/textures/tex_lifted.png", lifted);

    cCanvas helicopter(128, 64);
    const sColour body = Rgb(0xE5484D), dark = content::Mix(Rgb(0xE5484D), Rgb(0x000000), 0.3f);
    // Rotor, mast, tail boom with its rotor, skids, cabin with its window.
    helicopter.RoundRect(8, 4, 120, 8, 2, Rgb(0x4A5560), Rgb(0x2B3A4A));
    helicopter.RoundRect(60, 8, 68, 18, 1, Rgb(0x4A5560), Rgb(0x2B3A4A));
    helicopter.Polygon({82, 26, 122, 22, 122, 28, 82, 36}, body);
    helicopter.Circle(120, 24, 8, Rgb(0x4A5560, 0.5f), Rgb(0x4A5560, 0.1f));
    helicopter.RoundRect(34, 54, 90, 58, 2, Rgb(0x4A5560), Rgb(0x2B3A4A));
    helicopter.Polygon({44, 46, 48, 46, 44, 54, 40, 54}, Rgb(0x4A5560));
    helicopter.Polygon({76, 46, 80, 46, 84, 54, 80, 54}, Rgb(0x4A5560));
    helicopter.RoundRect(30, 16, 92, 48, 14, body, dark);
    helicopter.RoundRect(34, 20, 58, 36, 8, Rgb(0xD6ECF8), Rgb(0x5BC0EB));
    helicopter.RoundRect(64, 26, 84, 32, 2, kWhite, Rgb(0xE0E0E0));
    helicopter.RoundRect(72, 22, 76, 36, 1, kWhite, Rgb(0xE0E0E0));
    Save("data/textures/tex_helicopter.png", helicopter);
}

// ---- Building types: each type's picture on the island and its build button's icon ----
// Drawn in a design box 64 units wide (its height as the picture needs) placed at (ox, oy) and scaled by s,
// so that one drawing serves a 64 pixel picture, a 128 pixel one and a small sign on a wall.
struct sPen {
    cCanvas& c;
    float ox, oy, s;
    float X(float x) const { return ox + x * s; }
    float Y(float y) const { return oy + y * s; }
    void Rect(float x0, float y0, float x1, float y1, const sColour& top, const sColour& bottom, float r = 0) const {
        c.RoundRect(X(x0), Y(y0), X(x1), Y(y1), r * s, top, bottom);
    }
    void Rect(float x0, float y0, float x1, float y1, const sColour& colour) const {
        Rect(x0, y0, x1, y1, colour, colour);
    }
    void Frame(float x0, float y0, float x1, float y1, float r, float w, const sColour& colour) const {
        c.RoundFrame(X(x0), Y(y0), X(x1), Y(y1), r * s, w * s, colour);
    }
    void Disc(float cx, float cy, float r, const sColour& inner, const sColour& outer) const {
        c.Circle(X(cx), Y(cy), r * s, inner, outer);
    }
    void Disc(float cx, float cy, float r, const sColour& colour) const { Disc(cx, cy, r, colour, colour); }
    void Ring(float cx, float cy, float r, float w, const sColour& colour) const { c.Ring(X(cx), Y(cy), r * s, w * s, colour); }
    void Poly(std::vector<float> xy, const sColour& colour) const {
        for (size_t i = 0; i + 1 < xy.size(); i += 2) {
            xy[i] = X(xy[i]);
            xy[i + 1] = Y(xy[i + 1]);
        }
        c.Polygon(xy, colour);
    }
    // A straight stroke of the given width between two points.
    void Line(float x0, float y0, float x1, float y1, float w, const sColour& colour) const {
        const float dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
        if (length <= 0)
            return;
        const float nx = -dy / length * w * 0.5f, ny = dx / length * w * 0.5f;
        Poly({x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny}, colour);
    }
    void Ellipse(float cx, float cy, float rx, float ry, const sColour& colour) const {
        const float px0 = X(cx), py0 = Y(cy), sx = rx * s, sy = ry * s;
        c.Shape(px0 - sx, py0 - sy, px0 + sx, py0 + sy, [=](float px, float py) {
            const float dx = (px - px0) / sx, dy = (py - py0) / sy;
            return (std::sqrt(dx * dx + dy * dy) - 1) * std::min(sx, sy);
        }, [=](float, float) { return colour; });
    }
    // The pen for a box of `size` units at (x, y) of this one: a drawing inside a sign.
    sPen Inside(float x, float y, float size) const { return sPen{c, X(x), Y(y), s * size / 64.0f}; }
};

sColour Dark(const sColour& colour, float amount = 0.25f) { return content::Mix(colour, Rgb(0x000000), amount); }
sColour Light(const sColour& colour, float amount = 0.35f) { return content::Mix(colour, kWhite, amount); }

void GroundShadow(const sPen& p, float cx, float cy, float rx, float ry) {
    p.Ellipse(cx, cy, rx, ry, Rgb(0x000000, 0.22f));
}

// Windows in a row: panes of glass in white frames.
void Windows(const sPen& p, float x0, float y, float w, float h, int count, float gap) {
    for (int i = 0; i < count; ++i) {
        const float x = x0 + i * (w + gap);
        p.Rect(x - 0.8f, y - 0.8f, x + w + 0.8f, y + h + 0.8f, kWhite);
        p.Rect(x, y, x + w, y + h, Rgb(0x7FD3F2), Rgb(0x2B8FC7));
    }
}

// A striped awning between two heights.
void Awning(const sPen& p, float x0, float x1, float y0, float y1, int stripes, const sColour& a, const sColour& b) {
    const float step = (x1 - x0) / stripes, slant = 3;
    for (int i = 0; i < stripes; ++i) {
        const float l = x0 + i * step, r = l + step;
        p.Poly({l, y0, r, y0, r + (r - (x0 + x1) / 2) / (x1 - x0) * slant * 2, y1, l + (l - (x0 + x1) / 2) / (x1 - x0) * slant * 2, y1},
               i % 2 ? b : a);
    }
    p.Rect(x0 - 1, y1 - 1, x1 + 1, y1 + 1.5f, Dark(a, 0.2f));
}

// ---- the signs: one symbol for each building that sells or serves, on its button and over its door ----
void SymbolIceCream(const sPen& p) {
    p.Poly({20, 28, 44, 28, 32, 60}, Rgb(0xE0A05A));
    p.Line(24, 34, 38, 48, 1.5f, Rgb(0xB0703A));
    p.Line(40, 34, 28, 50, 1.5f, Rgb(0xB0703A));
    p.Disc(32, 22, 13, Rgb(0xFFC0DA), Rgb(0xF06AA0));
    p.Disc(24, 27, 7, Rgb(0xFFF6E2), Rgb(0xF0E0C0));
    p.Disc(40, 27, 7, Rgb(0xA0E8C0), Rgb(0x4CC38A));
    p.Disc(32, 8, 4, Rgb(0xFF5A5A), Rgb(0xC02020));
}

void SymbolCup(const sPen& p) {
    for (int i = 0; i < 2; ++i) {
        const float x = 26.0f + i * 10;
        p.Line(x, 6, x + 3, 12, 2.5f, Rgb(0xFFFFFF, 0.9f));
        p.Line(x + 3, 12, x, 18, 2.5f, Rgb(0xFFFFFF, 0.9f));
    }
    p.Ellipse(32, 54, 26, 6, Rgb(0xE8E0D0));
    p.Ring(48, 36, 7, 4, Rgb(0xFFFFFF));
    p.Rect(12, 22, 50, 50, Rgb(0xFFFFFF), Rgb(0xD8D0C4), 10);
    p.Rect(14, 24, 48, 30, Rgb(0x7A4A2A), Rgb(0x5A3018), 3);
    p.Rect(14, 34, 48, 38, Rgb(0xE5484D));
}

void SymbolPlate(const sPen& p) {
    p.Disc(32, 34, 24, Rgb(0xFFFFFF), Rgb(0xDDE3E8));
    p.Ring(32, 34, 17, 1.5f, Rgb(0xB8C2CC));
    // A fish on the plate.
    p.Ellipse(30, 34, 12, 6, Rgb(0x5BA8D8));
    p.Poly({40, 34, 50, 27, 50, 41}, Rgb(0x3B88B8));
    p.Disc(23, 32, 1.8f, kInk);
    // Fork on the left, knife on the right.
    p.Rect(3, 18, 6, 54, Rgb(0x8A96A3), Rgb(0x8A96A3), 1.5f);
    p.Rect(1, 10, 8, 22, Rgb(0x8A96A3), Rgb(0x8A96A3), 2);
    p.Rect(58, 10, 62, 54, Rgb(0x8A96A3), Rgb(0x5E6A75), 2);
}

void SymbolShell(const sPen& p) { Shell(p.c, p.X(32), p.Y(34), 58 * p.s); }

void SymbolRowboat(const sPen& p) {
    p.Line(6, 20, 58, 46, 3, Rgb(0xC9A06A));
    p.Poly({4, 34, 60, 34, 52, 50, 12, 50}, Rgb(0xE5484D));
    p.Poly({4, 34, 60, 34, 58, 38, 6, 38}, kWhite);
    p.Rect(20, 30, 26, 36, Rgb(0x8A5A2B));
    p.Rect(38, 30, 44, 36, Rgb(0x8A5A2B));
    p.Line(58, 20, 6, 46, 3, Rgb(0xC9A06A));
    p.Ellipse(4, 47, 5, 2.5f, Rgb(0xC9A06A));
    p.Ellipse(60, 47, 5, 2.5f, Rgb(0xC9A06A));
    for (int i = 0; i < 3; ++i)
        p.Rect(8.0f + i * 18, 56, 20.0f + i * 18, 58, Rgb(0x5BC0EB), Rgb(0x5BC0EB), 1);
}

void SymbolCocktail(const sPen& p) {
    p.Poly({8, 12, 56, 12, 32, 38}, Rgb(0xFFB870, 0.95f));
    p.Poly({12, 12, 52, 12, 50, 16, 14, 16}, Rgb(0xFF7A50));
    p.Rect(30, 36, 34, 54, Rgb(0xDDEFF8), Rgb(0xB8D8E8));
    p.Ellipse(32, 56, 13, 4, Rgb(0xB8D8E8));
    // The paper umbrella and a slice of lime.
    p.Line(40, 28, 50, 4, 1.5f, Rgb(0x8A5A2B));
    p.Poly({38, 6, 62, 6, 50, 0}, Rgb(0xE5484D));
    p.Disc(12, 12, 7, Rgb(0xC8F08A), Rgb(0x5CB82A));
    p.Ring(12, 12, 7, 1.5f, Rgb(0x3C8A1A));
}

void SymbolCog(const sPen& p) {
    const sColour steel = Rgb(0x8A96A3);
    for (int tooth = 0; tooth < 8; ++tooth) {
        const float a = tooth * 0.7854f, ca = std::cos(a), sa = std::sin(a);
        const float w = 5;
        p.Poly({32 + ca * 16 - sa * w, 32 + sa * 16 + ca * w, 32 + ca * 28 - sa * w, 32 + sa * 28 + ca * w,
                32 + ca * 28 + sa * w, 32 + sa * 28 - ca * w, 32 + ca * 16 + sa * w, 32 + sa * 16 - ca * w},
               steel);
    }
    p.Disc(32, 32, 21, Rgb(0xB8C2CC), steel);
    p.Disc(32, 32, 8, Rgb(0x3A4A5A));
    // A hammer across it.
    p.Line(14, 54, 40, 26, 5, Rgb(0xC9843C));
    p.Poly({34, 14, 46, 26, 40, 32, 28, 20}, Rgb(0x4A5560));
}

void SymbolCrates(const sPen& p) {
    auto crate = [&p](float x0, float y0, float x1, float y1) {
        p.Rect(x0, y0, x1, y1, Rgb(0xE0A860), Rgb(0xB0783A), 1.5f);
        p.Frame(x0, y0, x1, y1, 1.5f, 2.5f, Rgb(0x7A4A1A));
        p.Line(x0 + 2, y0 + 2, x1 - 2, y1 - 2, 2.5f, Rgb(0x8A5A2A));
        p.Line(x1 - 2, y0 + 2, x0 + 2, y1 - 2, 2.5f, Rgb(0x8A5A2A));
    };
    crate(4, 32, 32, 60);
    crate(32, 32, 60, 60);
    crate(18, 5, 46, 33);
}

void SymbolLifebuoy(const sPen& p) {
    p.Ring(32, 32, 21, 14, kWhite);
    for (int band = 0; band < 4; ++band) {
        const float a = 0.7854f + band * 1.5708f, ca = std::cos(a), sa = std::sin(a);
        const float ta = a + 1.5708f, ct = std::cos(ta) * 6, st = std::sin(ta) * 6;
        p.Poly({32 + ca * 14 - ct, 32 + sa * 14 - st, 32 + ca * 28.5f - ct, 32 + sa * 28.5f - st,
                32 + ca * 28.5f + ct, 32 + sa * 28.5f + st, 32 + ca * 14 + ct, 32 + sa * 14 + st},
               Rgb(0xE5484D));
    }
    p.Ring(32, 32, 28, 1.5f, Rgb(0x8A2020));
    p.Ring(32, 32, 14, 1.5f, Rgb(0x8A2020));
}

// A round board on its post showing the symbol: the shops' signs.
void Board(const sPen& p, float cx, float cy, float r, void (*symbol)(const sPen&)) {
    p.Disc(cx, cy + 0.8f, r + 1.2f, Rgb(0x000000, 0.3f));
    p.Disc(cx, cy, r, kWhite, Rgb(0xF3E9D2));
    p.Ring(cx, cy, r, 1.2f, Rgb(0x8A6D3B));
    symbol(p.Inside(cx - r * 0.8f, cy - r * 0.8f, r * 1.6f));
}

// ---- the hotels ----
void DrawHut(const sPen& p) {
    GroundShadow(p, 32, 57, 22, 5);
    const sColour wood = Rgb(0xB7793F), straw = Rgb(0xE8C060);
    for (float x : {18.0f, 30.0f, 44.0f})
        p.Rect(x, 40, x + 3, 58, Rgb(0x8A5A2B), Rgb(0x5E3A1A));
    p.Rect(12, 40, 52, 45, Rgb(0xA0683A), Rgb(0x7A4A22));
    p.Rect(17, 24, 47, 41, Light(wood, 0.1f), wood);
    for (float x = 21; x < 46; x += 5)
        p.Rect(x, 24, x + 0.8f, 41, Dark(wood));
    p.Rect(28, 29, 36, 41, Rgb(0x5E3A1A), Rgb(0x3A2210));
    // A thatched roof down to the eaves, its fringe in darker straw.
    p.Poly({6, 28, 32, 3, 58, 28}, straw);
    for (float x = 9; x < 56; x += 4)
        p.Line(x, 27.5f, x - 1, 31, 2, Dark(straw, 0.2f));
    p.Line(32, 3, 32, 8, 3, Dark(straw, 0.3f));
    // A surfboard against the wall and a striped towel on the rail.
    p.Poly({6, 36, 10, 14, 14, 36, 10, 56}, Rgb(0x4CC3B5));
    p.Line(10, 18, 10, 52, 1, kWhite);
    for (int i = 0; i < 4; ++i)
        p.Rect(48.0f + i * 3, 33, 51.0f + i * 3, 44, i % 2 ? kWhite : Rgb(0x2B8FC7));
}

void DrawBungalow(const sPen& p) {
    GroundShadow(p, 32, 55, 30, 6);
    const sColour tile = Rgb(0xD9653B);
    p.Rect(6, 30, 58, 56, kWhite, Rgb(0xECE2D2));
    Windows(p, 10, 37, 9, 8, 1, 0);
    Windows(p, 45, 37, 9, 8, 1, 0);
    p.Rect(10, 36, 12, 46, Rgb(0x2F9E44));
    p.Rect(52, 36, 54, 46, Rgb(0x2F9E44));
    p.Rect(27, 38, 37, 56, Rgb(0x3FB950), Rgb(0x2F7E34), 1);
    p.Disc(35, 47, 1, Rgb(0xFFD66B));
    // A hipped roof of red tiles, wide and low, over a veranda on posts.
    p.Poly({1, 32, 14, 12, 50, 12, 63, 32}, tile);
    for (float y = 16; y < 32; y += 4)
        p.Rect(1 + (32 - y) * 0.65f, y, 63 - (32 - y) * 0.65f, y + 0.8f, Dark(tile, 0.18f));
    for (float x : {4.0f, 21.0f, 41.0f, 58.0f})
        p.Rect(x, 32, x + 2, 56, Rgb(0xFFFFFF), Rgb(0xD0C4B0));
    p.Rect(2, 55, 62, 58, Rgb(0xC9A06A), Rgb(0x8A5A2B));
}

void DrawGuestHouse(const sPen& p) {
    GroundShadow(p, 32, 58, 24, 5);
    const sColour wall = Rgb(0x8CC8F0), slate = Rgb(0x4A5A6E);
    p.Rect(40, 4, 47, 18, Rgb(0xC0583A), Rgb(0x8A3A22));
    p.Rect(11, 20, 53, 59, Light(wall, 0.15f), Dark(wall, 0.1f));
    Windows(p, 15, 25, 7, 8, 3, 6);
    Windows(p, 15, 39, 7, 8, 1, 0);
    Windows(p, 41, 39, 7, 8, 1, 0);
    // The balcony's rail across the upper floor.
    p.Rect(13, 33, 51, 35, kWhite);
    for (float x = 14; x < 51; x += 4)
        p.Rect(x, 33, x + 1, 37, kWhite);
    p.Rect(27, 45, 37, 59, Rgb(0x8A5A2B), Rgb(0x5E3A1A), 1);
    p.Poly({25, 45, 39, 45, 37, 42, 27, 42}, Rgb(0xE5484D));
    p.Poly({7, 22, 32, 2, 57, 22}, slate);
    p.Rect(7, 21, 57, 23, Dark(slate));
    p.Disc(32, 14, 4, Rgb(0xFFF6C0), Rgb(0xF0C060));
}

void DrawGrandHotel(const sPen& p, cFace* letters) {
    GroundShadow(p, 32, 60, 30, 4);
    const sColour wall = Rgb(0xFFF0D0), gold = Rgb(0xE0A820);
    // The tower with its dome and flag over the middle.
    p.Line(32, 0, 32, 8, 1, Rgb(0x5E6A75));
    p.Poly({32.5f, 0, 40, 2, 32.5f, 4}, kCoral);
    p.Disc(32, 10, 5.5f, Rgb(0xFFEB8A), gold);
    p.Rect(26, 10, 38, 16, wall, Dark(wall, 0.1f));
    p.Rect(4, 14, 60, 61, wall, Dark(wall, 0.12f));
    p.Rect(2, 13, 62, 16, gold, Dark(gold));
    p.Rect(4, 16, 60, 22, Rgb(0xB02A30), Rgb(0x8A1A20));
    if (letters) {
        const int width = letters->Measure("HOTEL");
        letters->Draw(p.c, "HOTEL", static_cast<int>(p.X(32) - width / 2.0f), static_cast<int>(p.Y(21.2f)),
                      Rgb(0xFFE08A));
    }
    for (int floor = 0; floor < 4; ++floor)
        Windows(p, 8, 25.0f + floor * 8, 5, 5, 6, 3.6f);
    p.Rect(25, 52, 39, 61, Rgb(0x5E3A1A), Rgb(0x3A2210));
    p.Poly({21, 52, 43, 52, 40, 47, 24, 47}, Rgb(0xB02A30));
    p.Rect(20, 60, 44, 62, Rgb(0xB02A30));
    for (float x : {9.0f, 53.0f})
        p.Rect(x, 52, x + 2, 61, gold);
}

// ---- the shops ----
void DrawIceCream(const sPen& p) {
    GroundShadow(p, 32, 58, 22, 4);
    const sColour pink = Rgb(0xF7A1C4);
    p.Rect(12, 34, 52, 55, Light(pink, 0.2f), pink, 2);
    for (float x = 16; x < 50; x += 8)
        p.Rect(x, 36, x + 3, 54, Rgb(0xFFFFFF, 0.6f));
    p.Rect(18, 38, 46, 44, Rgb(0xDDF4FF), Rgb(0xA8DCF0));
    p.Disc(20, 56, 4, Rgb(0x4A5560), Rgb(0x2B3A4A));
    p.Disc(44, 56, 4, Rgb(0x4A5560), Rgb(0x2B3A4A));
    p.Rect(13, 24, 15, 35, Rgb(0xDDE3E8));
    p.Rect(49, 24, 51, 35, Rgb(0xDDE3E8));
    Awning(p, 8, 56, 22, 28, 6, Rgb(0xF06AA0), kWhite);
    // The big cone on the roof.
    SymbolIceCream(p.Inside(20, -2, 24));
}

void DrawSouvenir(const sPen& p) {
    GroundShadow(p, 32, 58, 24, 4);
    const sColour wall = Rgb(0xFFD54F);
    p.Rect(8, 26, 56, 57, Light(wall, 0.1f), Dark(wall, 0.1f), 1);
    p.Rect(8, 23, 56, 27, Rgb(0x00897B));
    Awning(p, 6, 58, 27, 34, 7, Rgb(0x26A69A), kWhite);
    p.Rect(26, 38, 38, 57, Rgb(0x00695C), Rgb(0x004D40), 1);
    // Hats and postcards in the windows either side.
    p.Rect(11, 38, 23, 50, Rgb(0xDDF4FF), Rgb(0xA8DCF0));
    p.Ellipse(17, 46, 5, 1.6f, Rgb(0xE8C060));
    p.Disc(17, 44, 2.6f, Rgb(0xE8C060));
    p.Rect(41, 38, 53, 50, Rgb(0xDDF4FF), Rgb(0xA8DCF0));
    p.Rect(43, 40, 48, 44, Rgb(0xF0735A));
    p.Rect(46, 44, 51, 48, Rgb(0x5BC0EB));
    // The shell over the door.
    SymbolShell(p.Inside(16, -2, 30));
}

void DrawCafe(const sPen& p) {
    GroundShadow(p, 30, 58, 26, 4);
    const sColour wall = Rgb(0xF3E5D0), roof = Rgb(0x9C6B4E);
    p.Rect(4, 26, 42, 57, wall, Dark(wall, 0.1f));
    p.Poly({1, 28, 8, 16, 38, 16, 45, 28}, roof);
    Windows(p, 8, 34, 10, 10, 1, 0);
    p.Rect(25, 36, 35, 57, Rgb(0x8A5A2B), Rgb(0x5E3A1A), 1);
    Board(p, 23, 12, 10, SymbolCup);
    // A table under a parasol at the front.
    p.Line(53, 30, 53, 55, 1.5f, Rgb(0x8A96A3));
    p.Ellipse(53, 55, 8, 2.5f, Rgb(0xFFFFFF));
    p.Poly({40, 31, 53, 22, 63, 31}, Rgb(0xE5484D));
    p.Poly({46.5f, 31, 53, 22, 56.5f, 31}, kWhite);
    p.Rect(45, 50, 47, 57, Rgb(0x5E3A1A));
    p.Rect(59, 50, 61, 57, Rgb(0x5E3A1A));
}

void DrawRestaurant(const sPen& p) {
    GroundShadow(p, 32, 58, 31, 5);
    const sColour wall = Rgb(0xE3F2FD), roof = Rgb(0x2E7D32);
    p.Rect(6, 18, 58, 44, wall, Dark(wall, 0.08f));
    p.Poly({2, 20, 12, 8, 52, 8, 62, 20}, roof);
    for (float x = 6; x < 60; x += 6)
        p.Line(x + (x < 32 ? 4 : -4) * (1 - std::fabs(x - 32) / 30), 9, x, 20, 1, Dark(roof, 0.25f));
    Windows(p, 10, 25, 8, 9, 2, 5);
    Windows(p, 38, 25, 8, 9, 2, 5);
    p.Rect(28, 26, 36, 44, Rgb(0x8A5A2B), Rgb(0x5E3A1A), 1);
    Board(p, 32, 7, 9, SymbolPlate);
    // The terrace: a deck of planks with tables under blue parasols.
    p.Rect(2, 44, 62, 60, Rgb(0xD8A868), Rgb(0xA8783A), 1);
    for (float y = 47; y < 60; y += 3)
        p.Rect(2, y, 62, y + 0.5f, Rgb(0x8A5A2A, 0.5f));
    for (float x : {12.0f, 32.0f, 52.0f}) {
        p.Ellipse(x, 54, 5, 2, kWhite);
        p.Line(x, 44, x, 54, 1, Rgb(0x8A96A3));
        p.Poly({x - 8, 46, x, 40, x + 8, 46}, Rgb(0x2B8FC7));
        p.Poly({x - 3, 46, x, 40, x + 3, 46}, kWhite);
    }
}

// The boat hire stands with its hut on the land and its jetty in the water: a box 64 wide and 128 high.
void DrawBoatHire(const sPen& p) {
    GroundShadow(p, 32, 50, 24, 4);
    const sColour wall = Rgb(0x5BC0EB), roof = Rgb(0xF08A30);
    // The jetty down into the water and the boats moored along it.
    p.Rect(26, 44, 38, 124, Rgb(0xC9A06A), Rgb(0x9A7040));
    for (float y = 48; y < 124; y += 5)
        p.Rect(26, y, 38, y + 0.8f, Rgb(0x7A5020));
    for (float y : {70.0f, 100.0f, 122.0f}) {
        p.Disc(25, y, 2, Rgb(0x6B4A2B));
        p.Disc(39, y, 2, Rgb(0x6B4A2B));
    }
    auto boat = [&p](float cx, float cy, const sColour& hull) {
        p.Ellipse(cx, cy + 1, 9, 17, Rgb(0x000000, 0.15f));
        p.Ellipse(cx, cy, 8, 16, hull);
        p.Ellipse(cx, cy, 5.5f, 13, Light(hull, 0.5f));
        p.Rect(cx - 5, cy - 2, cx + 5, cy + 2, Rgb(0x8A5A2B));
    };
    boat(12, 78, Rgb(0xE5484D));
    boat(52, 96, Rgb(0xFFD21A));
    boat(12, 112, Rgb(0x2E92D0));
    p.Rect(10, 20, 54, 48, Light(wall, 0.2f), wall);
    for (float y = 24; y < 48; y += 4)
        p.Rect(10, y, 54, y + 0.8f, Dark(wall, 0.15f));
    p.Rect(27, 30, 37, 48, Rgb(0x1E5F8A), Rgb(0x0E3F62), 1);
    p.Poly({4, 22, 14, 8, 50, 8, 60, 22}, roof);
    Board(p, 32, 6, 8, SymbolRowboat);
}

void DrawFloatingBar(const sPen& p) {
    // No shadow: it floats, with rings of water round it.
    p.Ellipse(32, 44, 31, 17, Rgb(0xFFFFFF, 0.25f));
    p.Ellipse(32, 43, 28, 15, Rgb(0xB07A40));
    p.Ellipse(32, 42, 26, 13, Rgb(0xD8A868));
    for (float x = 10; x < 56; x += 5)
        p.Rect(x, 31, x + 0.6f, 54, Rgb(0xA8783A, 0.6f));
    // The round bar under its thatched parasol.
    p.Ellipse(32, 44, 13, 6, Rgb(0x6D4C41));
    p.Ellipse(32, 42, 11, 4.5f, Rgb(0xFFFFFF));
    p.Rect(31, 18, 33, 42, Rgb(0x6D4C41));
    p.Poly({6, 24, 32, 4, 58, 24, 32, 30}, Rgb(0xE8C060));
    for (float x = 8; x < 58; x += 4)
        p.Line(x, 24 + (x < 32 ? (x - 6) / 26 * 6 : (58 - x) / 26 * 6), x, 27 + (x < 32 ? (x - 6) / 26 * 6 : (58 - x) / 26 * 6),
               1.6f, Rgb(0xC09040));
    for (float x : {8.0f, 56.0f}) {
        p.Ellipse(x, 47, 2.5f, 1.5f, kWhite);
        p.Ring(x, 42, 4, 1.8f, Rgb(0xE5484D));
    }
    Board(p, 32, 9, 9, SymbolCocktail);
}

// ---- the sights ----
void Flower(const sPen& p, float x, float y, float r, const sColour& petals) {
    for (int petal = 0; petal < 5; ++petal) {
        const float a = petal * 1.2566f;
        p.Disc(x + std::cos(a) * r, y + std::sin(a) * r, r, petals);
    }
    p.Disc(x, y, r * 0.8f, Rgb(0xFFD21A));
}

void DrawFlowerBed(const sPen& p) {
    GroundShadow(p, 32, 46, 29, 11);
    p.Ellipse(32, 42, 29, 14, Rgb(0xB8B2A6));
    p.Ellipse(32, 41, 25, 11, Rgb(0x7A4A2A));
    const sColour colours[3] = {Rgb(0xE5484D), Rgb(0xFFD21A), Rgb(0xF06AA0)};
    int n = 0;
    for (float y = 35; y <= 47; y += 6)
        for (float x = 14 + (int(y) % 2) * 3; x <= 50; x += 9, ++n) {
            p.Disc(x + 2, y + 1, 2.5f, Rgb(0x2E7D32));
            Flower(p, x, y - 1, 2.2f, colours[n % 3]);
        }
}

void DrawFountain(const sPen& p) {
    GroundShadow(p, 32, 50, 29, 9);
    p.Ellipse(32, 46, 28, 12, Rgb(0xD8D0C4));
    p.Ellipse(32, 45, 24, 9, Rgb(0x5BC0EB));
    p.Ellipse(32, 44, 16, 5, Rgb(0x8FD8F5));
    p.Rect(29, 22, 35, 45, Rgb(0xE8E0D0), Rgb(0xB8B0A0));
    p.Ellipse(32, 23, 10, 3.5f, Rgb(0xD8D0C4));
    // The jet up from the top bowl and its arcs falling back into the basin.
    p.Rect(30.5f, 2, 33.5f, 22, Rgb(0xDDF4FF, 0.95f), Rgb(0x8FD8F5, 0.9f), 1.5f);
    for (int side = -1; side <= 1; side += 2)
        for (int drop = 0; drop < 6; ++drop) {
            const float t = drop / 5.0f;
            p.Disc(32 + side * (4 + t * 16), 6 + t * t * 32 + (1 - t) * 0, 2.2f, Rgb(0xBEEAFF, 0.9f));
        }
}

void DrawFlowerGarden(const sPen& p) {
    GroundShadow(p, 32, 58, 30, 4);
    const sColour hedge = Rgb(0x2E7D32);
    p.Rect(4, 28, 60, 60, Rgb(0x7CC46A), Rgb(0x5CA84A), 3);
    p.Frame(4, 28, 60, 60, 3, 4, hedge);
    const sColour colours[4] = {Rgb(0xE5484D), Rgb(0xFFFFFF), Rgb(0xF06AA0), Rgb(0x6E56CF)};
    int n = 0;
    for (float y = 38; y <= 54; y += 8)
        for (float x = 12; x <= 52; x += 8, ++n)
            if (std::fabs(x - 32) > 4)
                Flower(p, x, y, 2, colours[n % 4]);
    p.Rect(29, 30, 35, 60, Rgb(0xE8D8B8));
    // A white arch of roses at the gate.
    p.Rect(20, 10, 24, 40, kWhite, Rgb(0xDDE3E8));
    p.Rect(40, 10, 44, 40, kWhite, Rgb(0xDDE3E8));
    p.c.Shape(p.X(18), p.Y(0), p.X(46), p.Y(14), [=](float px, float py) {
        return (std::fabs(std::hypot(px - p.X(32), py - p.Y(12)) - 11 * p.s) - 2 * p.s) +
               (py > p.Y(12) ? 100.0f : 0.0f);
    }, [](float, float) { return kWhite; });
    for (float a = 3.3f; a < 6.2f; a += 0.55f)
        p.Disc(32 + std::cos(a) * 11, 12 + std::sin(a) * 11, 2.2f, Rgb(0xE5484D));
    for (float y = 16; y < 40; y += 6) {
        p.Disc(22, y, 2, Rgb(0xF06AA0));
        p.Disc(42, y + 3, 2, Rgb(0xF06AA0));
    }
}

void DrawPlayground(const sPen& p) {
    GroundShadow(p, 32, 54, 28, 7);
    p.Ellipse(32, 50, 28, 10, Rgb(0xF0D9A0));
    // The swing's frame behind.
    p.Line(36, 10, 42, 50, 2.5f, Rgb(0x2E92D0));
    p.Line(58, 10, 52, 50, 2.5f, Rgb(0x2E92D0));
    p.Rect(34, 8, 60, 11, Rgb(0x2E92D0));
    p.Line(43, 11, 43, 38, 0.8f, Rgb(0x5E6A75));
    p.Line(50, 11, 50, 38, 0.8f, Rgb(0x5E6A75));
    p.Rect(41, 37, 52, 40, Rgb(0xE5484D));
    // The slide: a ladder up to the platform, the red chute down to the sand.
    p.Line(8, 50, 12, 16, 2, Rgb(0xFFB000));
    p.Line(16, 50, 20, 16, 2, Rgb(0xFFB000));
    for (float y = 20; y < 50; y += 6)
        p.Line(9.5f + (50 - y) / 34 * 4, y, 17.5f + (50 - y) / 34 * 4, y, 1.5f, Rgb(0xFFB000));
    p.Rect(10, 14, 26, 18, Rgb(0xFFD21A), Rgb(0xE0A800));
    p.Poly({22, 14, 28, 16, 40, 50, 32, 52}, Rgb(0xE5484D));
    p.Line(24, 15, 36, 50, 1, Light(Rgb(0xE5484D)));
}

void DrawMiniGolf(const sPen& p) {
    GroundShadow(p, 32, 50, 30, 9);
    p.Ellipse(22, 46, 18, 11, Rgb(0x2E7D32));
    p.Ellipse(44, 40, 18, 12, Rgb(0x2E7D32));
    p.Ellipse(22, 45, 16, 9, Rgb(0x6CCB5F));
    p.Ellipse(44, 39, 16, 10, Rgb(0x6CCB5F));
    p.Ellipse(46, 40, 3, 1.6f, Rgb(0x1A3A1A));
    p.Rect(45.5f, 6, 47, 40, Rgb(0xFFFFFF), Rgb(0xB8C2CC));
    p.Poly({47, 6, 60, 10, 47, 15}, Rgb(0xE5484D));
    p.Disc(16, 46, 2, kWhite);
    // A little windmill to putt through.
    p.Rect(18, 30, 28, 42, Rgb(0xF0D9A0), Rgb(0xC9A06A));
    p.Poly({16, 30, 23, 22, 30, 30}, Rgb(0xB03A2E));
    p.Line(15, 16, 31, 32, 2, Rgb(0x8A5A2B));
    p.Line(31, 16, 15, 32, 2, Rgb(0x8A5A2B));
}

void DrawStage(const sPen& p) {
    GroundShadow(p, 32, 58, 30, 4);
    // The band shell: a half dome of white rings over the boards.
    p.c.Shape(p.X(2), p.Y(4), p.X(62), p.Y(46), [=](float px, float py) {
        const float dx = (px - p.X(32)) / (30 * p.s), dy = (py - p.Y(46)) / (42 * p.s);
        return std::max((std::sqrt(dx * dx + dy * dy) - 1) * 30 * p.s, py - p.Y(46));
    }, [=](float px, float py) {
        const float dx = (px - p.X(32)) / (30 * p.s), dy = (py - p.Y(46)) / (42 * p.s);
        const float band = std::sqrt(dx * dx + dy * dy);
        return std::fmod(band * 5, 1.0f) < 0.12f ? Rgb(0xB8A8E0) : content::Mix(Rgb(0xFFFFFF), Rgb(0xE0D8F5), band);
    });
    p.Rect(2, 44, 62, 56, Rgb(0xC9843C), Rgb(0x8A5A2B));
    p.Rect(2, 44, 62, 46, Rgb(0xE0A860));
    for (float x = 8; x < 60; x += 10)
        p.Rect(x, 46, x + 0.6f, 56, Rgb(0x6B4410));
    // Two notes in the air.
    p.Ellipse(22, 34, 4, 3, Rgb(0x6E56CF));
    p.Ellipse(38, 31, 4, 3, Rgb(0x6E56CF));
    p.Rect(25, 16, 27, 34, Rgb(0x6E56CF));
    p.Rect(41, 13, 43, 31, Rgb(0x6E56CF));
    p.Poly({25, 16, 43, 13, 43, 17, 25, 20}, Rgb(0x6E56CF));
}

// ---- the support buildings ----
void DrawRepairYard(const sPen& p) {
    GroundShadow(p, 32, 58, 28, 4);
    const sColour wall = Rgb(0x7F9BB0), metal = Rgb(0xC8D0D8);
    p.Rect(6, 24, 58, 58, Light(wall, 0.1f), Dark(wall, 0.1f));
    // A saw-tooth roof of corrugated metal.
    for (int tooth = 0; tooth < 3; ++tooth) {
        const float x = 4.0f + tooth * 19;
        p.Poly({x, 25, x, 8, x + 19, 25}, metal);
        p.Rect(x, 8, x + 1.5f, 25, Rgb(0x8FD8F5));
        for (float y = 12; y < 25; y += 3)
            p.Rect(x + 1.5f, y, x + 1.5f + (y - 8) * 19 / 17, y + 0.6f, Dark(metal, 0.2f));
    }
    p.Rect(16, 34, 40, 58, Rgb(0x2B3A4A), Rgb(0x1A2530));
    for (float y = 36; y < 58; y += 3)
        p.Rect(16, y, 40, y + 0.6f, Rgb(0x4A5A6A));
    Board(p, 49, 38, 8, SymbolCog);
    // Tyres by the door.
    p.Ellipse(47, 55, 6, 3, Rgb(0x2B2B2B));
    p.Ellipse(47, 55, 2.5f, 1.2f, Rgb(0x7F9BB0));
}

void DrawStorehouse(const sPen& p) {
    GroundShadow(p, 32, 58, 28, 4);
    const sColour wall = Rgb(0xB03A2E), roof = Rgb(0x4A4A52);
    p.Rect(10, 24, 54, 58, Light(wall, 0.1f), Dark(wall, 0.1f));
    // A barn's gambrel roof.
    p.Poly({6, 26, 12, 12, 32, 4, 52, 12, 58, 26}, roof);
    p.Rect(6, 25, 58, 27, Dark(roof));
    p.Rect(22, 32, 42, 58, Rgb(0xFFFFFF));
    p.Rect(24, 34, 40, 58, Dark(wall, 0.15f));
    p.Line(24, 34, 40, 58, 2, kWhite);
    p.Line(40, 34, 24, 58, 2, kWhite);
    p.Rect(31.5f, 34, 32.5f, 58, kWhite);
    p.Disc(32, 18, 4, Rgb(0xFFFFFF));
    p.Disc(32, 18, 2.8f, Rgb(0x2B3A4A));
    SymbolCrates(p.Inside(-2, 40, 20));
    SymbolCrates(p.Inside(46, 44, 16));
}

void DrawLifeguard(const sPen& p) {
    GroundShadow(p, 32, 59, 20, 4);
    const sColour legs = Rgb(0xF0F0F0);
    p.Line(18, 60, 24, 30, 3, legs);
    p.Line(46, 60, 40, 30, 3, legs);
    p.Line(22, 40, 44, 52, 1.5f, Rgb(0xC8C8C8));
    p.Line(42, 40, 20, 52, 1.5f, Rgb(0xC8C8C8));
    // The ladder up the front.
    p.Line(28, 60, 30, 30, 1.5f, Rgb(0xC9A06A));
    p.Line(36, 60, 34, 30, 1.5f, Rgb(0xC9A06A));
    for (float y = 34; y < 60; y += 5)
        p.Rect(29, y, 35, y + 1, Rgb(0xC9A06A));
    p.Rect(16, 16, 48, 31, Rgb(0xFFFFFF), Rgb(0xE0E0E0));
    p.Rect(16, 23, 48, 27, Rgb(0xE5484D));
    p.Rect(20, 18, 44, 22, Rgb(0x7FD3F2), Rgb(0x2B8FC7));
    p.Poly({12, 17, 32, 6, 52, 17}, Rgb(0xE5484D));
    // Its flag and the buoy on the rail.
    p.Line(50, 2, 50, 17, 1, Rgb(0x5E6A75));
    p.Poly({50.5f, 2, 60, 4.5f, 50.5f, 7}, Rgb(0xFFD21A));
    SymbolLifebuoy(p.Inside(42, 22, 14));
}

void DrawLighthouse(const sPen& p) {
    GroundShadow(p, 32, 59, 16, 4);
    p.Poly({22, 60, 26, 14, 38, 14, 42, 60}, kWhite);
    for (int band = 0; band < 3; ++band) {
        const float y0 = 20.0f + band * 14, y1 = y0 + 7;
        const float w0 = 6 + (y0 - 14) / 46 * 4, w1 = 6 + (y1 - 14) / 46 * 4;
        p.Poly({32 - w0, y0, 32 + w0, y0, 32 + w1, y1, 32 - w1, y1}, Rgb(0xE5484D));
    }
    p.Rect(24, 8, 40, 15, Rgb(0xFFF6C0), Rgb(0xF0C060));
    p.Rect(22, 14, 42, 16, kInk);
    p.Poly({23, 8, 32, 1, 41, 8}, Rgb(0xE5484D));
    p.Rect(29, 50, 35, 60, Rgb(0x5E3A1A));
}

// A badge behind a build icon, tinted by the page it stands on, so that the drawing reads over the button's
// blue; the drawing over it.
struct sBuildingKind {
    const char* type;      // the building type
    const char* name;      // its pictures' and models' name
    int width, height;     // cells
    void (*draw)(const sPen&);
    void (*symbol)(const sPen&); // the icon when it is no building drawing
    uint32_t badge;
};

void DrawGrandHotelPlain(const sPen& p) { DrawGrandHotel(p, nullptr); }

const sBuildingKind kBuildingKinds[] = {
    {"hotel_button_0", "hut", 2, 2, DrawHut, nullptr, 0xFFE9C8},
    {"hotel_button_1", "bungalow", 2, 2, DrawBungalow, nullptr, 0xFFE9C8},
    {"hotel_button_2", "guest_house", 2, 2, DrawGuestHouse, nullptr, 0xFFE9C8},
    {"hotel_button_3", "grand_hotel", 2, 2, DrawGrandHotelPlain, nullptr, 0xFFE9C8},
    {"income_button_0", "ice_cream", 1, 1, DrawIceCream, SymbolIceCream, 0xFFF4C0},
    {"income_button_1", "souvenir", 1, 1, DrawSouvenir, SymbolShell, 0xFFF4C0},
    {"income_button_2", "cafe", 1, 1, DrawCafe, SymbolCup, 0xFFF4C0},
    {"income_button_3", "restaurant", 2, 2, DrawRestaurant, SymbolPlate, 0xFFF4C0},
    {"income_button_4", "boat_hire", 1, 2, DrawBoatHire, SymbolRowboat, 0xFFF4C0},
    {"income_button_5", "floating_bar", 2, 2, DrawFloatingBar, SymbolCocktail, 0xFFF4C0},
    {"raiting_button_0", "flower_bed", 1, 1, DrawFlowerBed, nullptr, 0xDDF5DD},
    {"raiting_button_1", "fountain", 1, 1, DrawFountain, nullptr, 0xDDF5DD},
    {"raiting_button_2", "flower_garden", 1, 1, DrawFlowerGarden, nullptr, 0xDDF5DD},
    {"raiting_button_3", "playground", 1, 1, DrawPlayground, nullptr, 0xDDF5DD},
    {"raiting_button_4", "mini_golf", 1, 1, DrawMiniGolf, nullptr, 0xDDF5DD},
    {"raiting_button_5", "stage", 1, 1, DrawStage, nullptr, 0xDDF5DD},
    {"help_button_0", "repair_yard", 1, 1, DrawRepairYard, SymbolCog, 0xDDEBF5},
    {"help_button_1", "storehouse", 1, 1, DrawStorehouse, SymbolCrates, 0xDDEBF5},
    {"help_button_2", "lifeguard", 1, 1, DrawLifeguard, SymbolLifebuoy, 0xDDEBF5},
    {"lighthouse", "lighthouse", 1, 1, DrawLighthouse, nullptr, 0xDDEBF5},
};

void BuildingTypes() {
    cFace letters;
    const bool hasLetters = Font(letters, "DejaVuSans-Bold.ttf", 10);
    for (const sBuildingKind& kind : kBuildingKinds) {
        // 64 pixels a cell: a 2 x 2 building's design box is scaled by two; a 1 x 2 one is 64 units wide and
        // 128 high.
        const int w = 64 * kind.width, h = 64 * kind.height;
        cCanvas picture(w, h);
        const sPen pen{picture, 0, 0, float(kind.width)};
        if (kind.draw == DrawGrandHotelPlain)
            DrawGrandHotel(pen, hasLetters ? &letters : nullptr);
        else
            kind.draw(pen);
        Save(std::string("data/textures/tex_bld_") + kind.name + ".png", picture);

        cCanvas icon(64, 64);
        icon.Circle(32, 32, 31, Rgb(kind.badge), Dark(Rgb(kind.badge), 0.12f));
        icon.Ring(32, 32, 31, 2, Rgb(0x0B3C5D, 0.8f));
        if (kind.symbol) {
            kind.symbol(sPen{icon, 7, 7, 50.0f / 64});
        } else {
            // The building itself, its whole design box (a 1 x 2 one's upper square) inside the badge.
            const sPen inside{icon, 4, 3, 56.0f / 64};
            kind.draw(inside);
        }
        Save(std::string("data/textures/tex_icon_") + kind.name + ".png", icon);
    }
}

// The pages of the build buttons on the panel's page buttons: a bed for the hotels, a star for the sights
// that draw the tourists, a shop's front for what earns and a toolbox for what keeps the island going.
void PageIcons() {
    cCanvas bed(64, 64);
    bed.RoundRect(4, 16, 10, 56, 2, Rgb(0x8A5A2B), Rgb(0x5E3A1A));
    bed.RoundRect(54, 30, 60, 56, 2, Rgb(0x8A5A2B), Rgb(0x5E3A1A));
    bed.RoundRect(8, 36, 58, 48, 3, kWhite, Rgb(0xDDE3E8));
    bed.RoundRect(22, 28, 58, 42, 5, Rgb(0x5BC0EB), Rgb(0x2B8FC7));
    bed.RoundRect(10, 28, 24, 38, 4, kWhite, Rgb(0xE8E0D0));
    bed.Circle(17, 25, 6, Rgb(0xF1C7A0), Rgb(0xE0B088));
    Save("data/textures/tex_icon_page_hotels.png", bed);

    cCanvas star(64, 64);
    for (int arm = 0; arm < 5; ++arm) {
        const float a = -1.5708f + arm * 1.2566f;
        star.Polygon({32 + std::cos(a - 0.63f) * 12, 34 + std::sin(a - 0.63f) * 12, 32 + std::cos(a) * 29,
                      34 + std::sin(a) * 29, 32 + std::cos(a + 0.63f) * 12, 34 + std::sin(a + 0.63f) * 12, 32, 34},
                     Rgb(0xFFD21A));
    }
    star.Circle(32, 34, 12, Rgb(0xFFEB8A), Rgb(0xFFD21A));
    star.Circle(27, 32, 2, kInk, kInk);
    star.Circle(37, 32, 2, kInk, kInk);
    star.Shape(24, 34, 40, 42, [](float px, float py) {
        return std::fabs(std::hypot(px - 32, py - 33) - 6) - 1.2f + (py < 36 ? 10 : 0);
    }, [](float, float) { return kInk; });
    Save("data/textures/tex_icon_page_sights.png", star);

    cCanvas shop(64, 64);
    shop.RoundRect(8, 26, 56, 60, 2, kCream, Rgb(0xE8D6B0));
    Awning(sPen{shop, 0, 0, 1}, 4, 60, 10, 26, 6, Rgb(0xE5484D), kWhite);
    shop.RoundRect(14, 34, 30, 48, 1, Rgb(0x7FD3F2), Rgb(0x2B8FC7));
    shop.RoundRect(36, 34, 50, 60, 1, Rgb(0x8A5A2B), Rgb(0x5E3A1A));
    Save("data/textures/tex_icon_page_shops.png", shop);

    cCanvas toolbox(64, 64);
    toolbox.RoundFrame(22, 12, 42, 28, 4, 4, Rgb(0x5E6A75));
    toolbox.RoundRect(6, 24, 58, 56, 4, Rgb(0xE5484D), Rgb(0xA82A2A));
    toolbox.RoundRect(6, 34, 58, 38, 0, Rgb(0x8A1A1A), Rgb(0x8A1A1A));
    toolbox.RoundRect(27, 31, 37, 41, 2, Rgb(0xDDE3E8), Rgb(0x8A96A3));
    Save("data/textures/tex_icon_page_services.png", toolbox);
}
// ---- end of the building types ----

} // namespace

// The walkers seen from above at a slant: a head over shoulders in a shirt of their own colour (the worker in a
// hard hat and an orange vest), on a soft shadow.
void Walkers() {
    const sColour skin = Rgb(0xF1C27D), hair = Rgb(0x4A3222);
    const sColour shirts[5] = {Rgb(0xE5484D), Rgb(0x2B8FC7), Rgb(0x3FB950), Rgb(0xF0A030), Rgb(0x6E56CF)};
    auto figure = [&](const sColour& shirt, const sColour& hat) {
        cCanvas picture(32, 32);
        picture.Circle(16, 27, 9, Rgb(0, 0.3f), Rgb(0, 0.0f));
        picture.RoundRect(8, 13, 24, 28, 5, shirt, content::Mix(shirt, Rgb(0x000000), 0.25f));
        picture.Circle(16, 10, 6, skin, content::Mix(skin, Rgb(0x000000), 0.15f));
        picture.Circle(16, 7, 5, hat, hat);
        return picture;
    };
    for (int i = 0; i < 5; ++i)
        Save("data/textures/tex_walker_human_" + std::to_string(i + 1) + ".png", figure(shirts[i], hair));
    Save("data/textures/tex_walker_worker.png", figure(Rgb(0xFF7A1A), Rgb(0xFFD400)));
}

int main(int argc, char** argv) {
    content::sToolArguments arguments;
    if (!content::ParseArguments(argc, argv, arguments))
        return 2;
    g_root = arguments.root;
    g_fonts = arguments.fonts;
    Buttons();
    LightButtons();
    CheckBoxes();
    SliderAndBars();
    Panels();
    Background();
    Logos();
    Cursor();
    PlacementCursors();
    Portraits();
    Avatars();
    Plates();
    Islands();
    LocationPin();
    CupsAndIcons();
    Gauge();
    Strips();
    Cells();
    Buildings();
    BuildingTypes();
    PageIcons();
    Roads();
    StoryGames();
    StoryMarks();
    EarningSigns();
    Walkers();
    Rescue();
    return g_ok ? 0 : 1;
}
