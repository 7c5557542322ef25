// Model writer: the flat models of the game frame (textured quads for panels, buttons, pictures and the
// cursor; empty models whose bounding box gives a text object its area) and the keyframed motions that
// windows play, in the engine's model and motion file formats.
//
// Quads lie in the z = 0 plane, wound clockwise as the screen camera sees them (y up), with the vertex
// format position + one texture coordinate. A quad's texture coordinates cover one atlas cell; the
// widgets move the cell with their texture offset.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/content_io.h"

namespace {

constexpr uint32_t kFvfXyzTex1 = 0x102;

struct sQuad {
    const char* name;
    float x0, y0, x1, y1;   // extent in screen units
    const char* texture;    // picture file name; empty for a box without geometry
    float u1, v1;           // the atlas cell's size in texture units (from 0, 0)
    // Above 0: the picture holds that many cells in one row, and the model's animations "income" and
    // "build" step through them from the first to the last (windows hold them at a position).
    int frames = 0;
};

// Centred quads unless stated.
#define CENTRED(name, w, h, texture, u, v) {name, -(w) / 2.0f, -(h) / 2.0f, (w) / 2.0f, (h) / 2.0f, texture, u, v}

const sQuad kQuads[] = {
    CENTRED("background", 1024, 768, "tex_background.png", 1, 1),
    CENTRED("shade_quad", 1024, 768, "tex_white.png", 1, 1),
    CENTRED("title_banner", 512, 128, "tex_title_banner.png", 1, 1),
    CENTRED("button", 200, 52, "tex_button.png", 0.5f, 0.5f),
    CENTRED("button_wide", 260, 52, "tex_button.png", 0.5f, 0.5f),
    CENTRED("button_light", 200, 52, "tex_button_light.png", 0.5f, 0.5f),
    CENTRED("button_plus", 32, 32, "tex_button_plus.png", 0.5f, 0.5f),
    CENTRED("button_minus", 32, 32, "tex_button_minus.png", 0.5f, 0.5f),
    CENTRED("checkbox", 32, 32, "tex_checkbox.png", 0.25f, 0.5f),
    CENTRED("slider_track", 300, 16, "tex_slider_track.png", 1, 1),
    CENTRED("slider_knob", 28, 28, "tex_slider_knob.png", 0.5f, 0.5f),
    CENTRED("panel_small", 480, 240, "tex_panel_small.png", 1, 1),
    CENTRED("panel_options", 560, 500, "tex_panel_large.png", 1, 1),
    CENTRED("panel_users", 480, 540, "tex_panel_large.png", 1, 1),
    CENTRED("panel_credits", 620, 580, "tex_panel_plain.png", 1, 1),
    CENTRED("panel_help", 920, 640, "tex_panel_plain.png", 1, 1),
    CENTRED("panel_dialog", 780, 220, "tex_panel_plain.png", 1, 1),
    CENTRED("panel_loading", 600, 140, "tex_panel_plain.png", 1, 1),
    CENTRED("panel_menu", 340, 430, "tex_panel_plain.png", 1, 1),
    CENTRED("document_page", 480, 480, "tex_document_page.png", 1, 1),
    CENTRED("bubble", 384, 192, "tex_bubble.png", 1, 1),
    CENTRED("bubble_up", 384, 192, "tex_bubble_up.png", 1, 1),
    CENTRED("edit_field", 400, 40, "tex_edit_field.png", 1, 1),
    CENTRED("selection", 380, 36, "tex_selection.png", 1, 1),
    CENTRED("logo_kestrow", 512, 256, "tex_kestrow_logo.png", 1, 1),
    CENTRED("logo_miravel", 512, 256, "tex_miravel_logo.png", 1, 1),
    CENTRED("logo_portal", 512, 256, "tex_portal_logo.png", 1, 1),
    CENTRED("logo_splash", 768, 384, "splash.png", 1, 1),
    CENTRED("loading_frame", 512, 40, "tex_loading_frame.png", 1, 1),
    CENTRED("portrait_ada", 192, 192, "tex_portrait_ada.png", 1, 1),
    CENTRED("portrait_tom", 192, 192, "tex_portrait_tom.png", 1, 1),
    // The plates under a text on a bright or busy picture (stretched by their objects).
    CENTRED("plate_dark", 128, 64, "tex_plate_dark.png", 1, 1),
    CENTRED("plate_light", 128, 64, "tex_plate_light.png", 1, 1),
    // The players' pictures: small in the player list, big on the main menu and in the name question.
    CENTRED("avatar_1", 40, 40, "tex_avatar_1.png", 1, 1),
    CENTRED("avatar_2", 40, 40, "tex_avatar_2.png", 1, 1),
    CENTRED("avatar_3", 40, 40, "tex_avatar_3.png", 1, 1),
    CENTRED("avatar_4", 40, 40, "tex_avatar_4.png", 1, 1),
    CENTRED("avatar_big_1", 96, 96, "tex_avatar_1.png", 1, 1),
    CENTRED("avatar_big_2", 96, 96, "tex_avatar_2.png", 1, 1),
    CENTRED("avatar_big_3", 96, 96, "tex_avatar_3.png", 1, 1),
    CENTRED("avatar_big_4", 96, 96, "tex_avatar_4.png", 1, 1),
    // The screens between and in levels.
    CENTRED("map_background", 1024, 768, "tex_map.png", 1, 1),
    CENTRED("island_1", 1024, 768, "tex_island_1.png", 1, 1),
    CENTRED("island_2", 1024, 768, "tex_island_2.png", 1, 1),
    CENTRED("island_3", 1024, 768, "tex_island_3.png", 1, 1),
    CENTRED("location_pin", 64, 64, "tex_location.png", 0.25f, 0.5f),
    CENTRED("face_ada", 56, 56, "tex_portrait_ada.png", 1, 1),
    CENTRED("face_tom", 56, 56, "tex_portrait_tom.png", 1, 1),
    CENTRED("location_area", 110, 110, "tex_glow.png", 1, 1),
    CENTRED("glow", 90, 90, "tex_glow.png", 1, 1),
    // A clock face filling up with the position of the clip it follows: eight cells of its picture.
    {"gauge", -14, -14, 14, 14, "tex_gauge.png", 0.125f, 1, 8},
    CENTRED("cup_passed", 30, 30, "tex_cup_passed.png", 1, 1),
    CENTRED("cup_bronze", 30, 30, "tex_cup_bronze.png", 1, 1),
    CENTRED("cup_silver", 30, 30, "tex_cup_silver.png", 1, 1),
    CENTRED("cup_gold", 30, 30, "tex_cup_gold.png", 1, 1),
    CENTRED("medal", 96, 96, "tex_cup_gold.png", 1, 1),
    CENTRED("medal_silver", 96, 96, "tex_cup_silver.png", 1, 1),
    CENTRED("medal_bronze", 96, 96, "tex_cup_bronze.png", 1, 1),
    CENTRED("medal_done", 96, 96, "tex_cup_passed.png", 1, 1),
    CENTRED("icon_money", 32, 32, "tex_icon_money.png", 1, 1),
    CENTRED("icon_research", 32, 32, "tex_icon_research.png", 1, 1),
    CENTRED("icon_time", 32, 32, "tex_icon_time.png", 1, 1),
    CENTRED("icon_people", 32, 32, "tex_icon_people.png", 1, 1),
    CENTRED("icon_beacon", 32, 32, "tex_icon_beacon.png", 1, 1),
    CENTRED("icon_demolish", 32, 32, "tex_icon_demolish.png", 1, 1),
    // The building actions and the panel's counters, each with a picture of its own.
    CENTRED("icon_sell", 32, 32, "tex_icon_sell.png", 1, 1),
    CENTRED("icon_buy", 32, 32, "tex_icon_buy.png", 1, 1),
    CENTRED("icon_repair", 32, 32, "tex_repair.png", 1, 1),
    CENTRED("icon_upgrade", 32, 32, "tex_icon_upgrade.png", 1, 1),
    CENTRED("icon_road", 32, 32, "tex_icon_road.png", 1, 1),
    CENTRED("icon_materials", 32, 32, "tex_icon_materials.png", 1, 1),
    CENTRED("icon_worker", 32, 32, "tex_icon_worker.png", 1, 1),
    CENTRED("icon_waiting", 32, 32, "tex_icon_waiting.png", 1, 1),
    // The "needs repair" mark a broken building keeps until it is repaired.
    CENTRED("mark_repair", 30, 30, "tex_repair.png", 1, 1),
    CENTRED("icon_research_big", 64, 64, "tex_icon_research.png", 1, 1),
    CENTRED("panel_strip", 1000, 72, "tex_panel_strip.png", 1, 1),
    CENTRED("hud_bar", 1024, 150, "tex_hud.png", 1, 1),
    CENTRED("button_square", 52, 52, "tex_button.png", 0.5f, 0.5f),
    CENTRED("button_research", 180, 64, "tex_button.png", 0.5f, 0.5f),
    CENTRED("panel_lab", 900, 620, "tex_panel_large.png", 1, 1),
    CENTRED("panel_results", 560, 480, "tex_panel_large.png", 1, 1),
    CENTRED("panel_popup", 320, 180, "tex_panel_small.png", 1, 1),
    // The story's mini-games: the beach picture, the things to find, the pair cards and the inventory bar.
    CENTRED("ispy_picture", 1000, 500, "tex_ispy_beach.png", 1, 1),
    CENTRED("find_shell", 64, 64, "tex_find_shell.png", 1, 1),
    CENTRED("find_star", 64, 64, "tex_find_star.png", 1, 1),
    CENTRED("find_bottle", 64, 64, "tex_find_bottle.png", 1, 1),
    CENTRED("contour_shell", 64, 64, "tex_find_shell_contour.png", 1, 1),
    CENTRED("contour_star", 64, 64, "tex_find_star_contour.png", 1, 1),
    CENTRED("contour_bottle", 64, 64, "tex_find_bottle_contour.png", 1, 1),
    // What a story request points at: Tom's boat on the sea; the ring and the bouncing arrow over the
    // object it asks for (the arrow's tip at its origin, pointing down); the pointer from the request's
    // bubble, a shaft one unit long that is stretched to the distance and the same arrow as its head.
    CENTRED("boat", 96, 72, "tex_boat.png", 1, 1),
    CENTRED("marker_ring", 128, 128, "tex_marker_ring.png", 1, 1),
    {"marker_arrow", -24, 0, 24, 56, "tex_marker_arrow.png", 1, 1},
    {"pointer_shaft", 0, -6, 1, 6, "tex_pointer.png", 1, 1},
    {"pointer_head", -18, 0, 18, 42, "tex_marker_arrow.png", 1, 1},
    // The goals popup of a closed island, six rows high.
    CENTRED("panel_goals", 380, 290, "tex_panel_small.png", 1, 1),
    CENTRED("card_front", 96, 144, "tex_card_front.png", 1, 1),
    CENTRED("card_back", 96, 144, "tex_card_back.png", 1, 1),
    CENTRED("box_counter", 120, 28, "", 0, 0),
    CENTRED("box_name", 260, 30, "", 0, 0),
    // Grows to the right from its left end: the loading motion scales it in x.
    {"loading_fill", 0, -14, 496, 14, "tex_loading_fill.png", 1, 1},
    // The tip of the arrow is the model's origin.
    {"cursor", 0, -32, 32, 0, "tex_cursor.png", 1, 1},
    // The placement cursors, their arrow's tip the origin too.
    {"cursor_road", 0, -32, 32, 0, "tex_cursor_road.png", 1, 1},
    {"cursor_demolish", 0, -32, 32, 0, "tex_cursor_demolish.png", 1, 1},
    // A level's placement overlay over a field of 16 x 10 cells of 40 units; the grid writes its own cells
    // over the quad, each showing a quarter of the picture.
    CENTRED("field", 640, 400, "tex_cells.png", 0.25f, 0.25f),
    // The buildings, a cell being 40 units: a little inside their cells so that neighbours keep apart.
    CENTRED("bld_hotel_2x2", 76, 76, "tex_bld_hotel.png", 1, 1),
    CENTRED("bld_income_1x1", 36, 36, "tex_bld_income.png", 1, 1),
    CENTRED("bld_income_2x2", 76, 76, "tex_bld_income.png", 1, 1),
    CENTRED("bld_income_1x2", 36, 76, "tex_bld_income.png", 1, 1),
    CENTRED("bld_rating_1x1", 36, 36, "tex_bld_rating.png", 1, 1),
    CENTRED("bld_help_1x1", 36, 36, "tex_bld_help.png", 1, 1),
    CENTRED("bld_hq_2x2", 76, 76, "tex_bld_hq.png", 1, 1),
    CENTRED("bld_ground_1x1", 36, 36, "tex_bld_ground.png", 1, 1),
    CENTRED("bld_custom_1x1", 36, 36, "tex_bld_custom.png", 1, 1),
    // Each building type's own picture, and its build button's icon (a badge nearly as wide as the button).
    CENTRED("bld_hut", 76, 76, "tex_bld_hut.png", 1, 1),
    CENTRED("bld_bungalow", 76, 76, "tex_bld_bungalow.png", 1, 1),
    CENTRED("bld_guest_house", 76, 76, "tex_bld_guest_house.png", 1, 1),
    CENTRED("bld_grand_hotel", 76, 76, "tex_bld_grand_hotel.png", 1, 1),
    CENTRED("bld_ice_cream", 36, 36, "tex_bld_ice_cream.png", 1, 1),
    CENTRED("bld_souvenir", 36, 36, "tex_bld_souvenir.png", 1, 1),
    CENTRED("bld_cafe", 36, 36, "tex_bld_cafe.png", 1, 1),
    CENTRED("bld_restaurant", 76, 76, "tex_bld_restaurant.png", 1, 1),
    CENTRED("bld_boat_hire", 36, 76, "tex_bld_boat_hire.png", 1, 1),
    CENTRED("bld_floating_bar", 76, 76, "tex_bld_floating_bar.png", 1, 1),
    CENTRED("bld_flower_bed", 36, 36, "tex_bld_flower_bed.png", 1, 1),
    CENTRED("bld_fountain", 36, 36, "tex_bld_fountain.png", 1, 1),
    CENTRED("bld_flower_garden", 36, 36, "tex_bld_flower_garden.png", 1, 1),
    CENTRED("bld_playground", 36, 36, "tex_bld_playground.png", 1, 1),
    CENTRED("bld_mini_golf", 36, 36, "tex_bld_mini_golf.png", 1, 1),
    CENTRED("bld_stage", 36, 36, "tex_bld_stage.png", 1, 1),
    CENTRED("bld_repair_yard", 36, 36, "tex_bld_repair_yard.png", 1, 1),
    CENTRED("bld_storehouse", 36, 36, "tex_bld_storehouse.png", 1, 1),
    CENTRED("bld_lifeguard", 36, 36, "tex_bld_lifeguard.png", 1, 1),
    CENTRED("bld_lighthouse", 36, 36, "tex_bld_lighthouse.png", 1, 1),
    CENTRED("icon_hut", 44, 44, "tex_icon_hut.png", 1, 1),
    CENTRED("icon_bungalow", 44, 44, "tex_icon_bungalow.png", 1, 1),
    CENTRED("icon_guest_house", 44, 44, "tex_icon_guest_house.png", 1, 1),
    CENTRED("icon_grand_hotel", 44, 44, "tex_icon_grand_hotel.png", 1, 1),
    CENTRED("icon_ice_cream", 44, 44, "tex_icon_ice_cream.png", 1, 1),
    CENTRED("icon_souvenir", 44, 44, "tex_icon_souvenir.png", 1, 1),
    CENTRED("icon_cafe", 44, 44, "tex_icon_cafe.png", 1, 1),
    CENTRED("icon_restaurant", 44, 44, "tex_icon_restaurant.png", 1, 1),
    CENTRED("icon_boat_hire", 44, 44, "tex_icon_boat_hire.png", 1, 1),
    CENTRED("icon_floating_bar", 44, 44, "tex_icon_floating_bar.png", 1, 1),
    CENTRED("icon_flower_bed", 44, 44, "tex_icon_flower_bed.png", 1, 1),
    CENTRED("icon_fountain", 44, 44, "tex_icon_fountain.png", 1, 1),
    CENTRED("icon_flower_garden", 44, 44, "tex_icon_flower_garden.png", 1, 1),
    CENTRED("icon_playground", 44, 44, "tex_icon_playground.png", 1, 1),
    CENTRED("icon_mini_golf", 44, 44, "tex_icon_mini_golf.png", 1, 1),
    CENTRED("icon_stage", 44, 44, "tex_icon_stage.png", 1, 1),
    CENTRED("icon_repair_yard", 44, 44, "tex_icon_repair_yard.png", 1, 1),
    CENTRED("icon_storehouse", 44, 44, "tex_icon_storehouse.png", 1, 1),
    CENTRED("icon_lifeguard", 44, 44, "tex_icon_lifeguard.png", 1, 1),
    CENTRED("icon_lighthouse", 44, 44, "tex_icon_lighthouse.png", 1, 1),
    // The panel's page buttons: hotels, sights, shops and services.
    CENTRED("icon_page_hotels", 32, 32, "tex_icon_page_hotels.png", 1, 1),
    CENTRED("icon_page_sights", 32, 32, "tex_icon_page_sights.png", 1, 1),
    CENTRED("icon_page_shops", 32, 32, "tex_icon_page_shops.png", 1, 1),
    CENTRED("icon_page_services", 32, 32, "tex_icon_page_services.png", 1, 1),
    // ---- Earning buildings ----
    // The repair sign over a broken building, the areas an income building serves at its four levels (3, 5,
    // 7 and 9 cells a side), the ground areas of the buildings (only their box is read) and the level marks.
    CENTRED("sign_repair", 40, 40, "tex_repair.png", 1, 1),
    CENTRED("range_3x3", 120, 120, "tex_range.png", 1, 1),
    CENTRED("range_5x5", 200, 200, "tex_range.png", 1, 1),
    CENTRED("range_7x7", 280, 280, "tex_range.png", 1, 1),
    CENTRED("range_9x9", 360, 360, "tex_range.png", 1, 1),
    CENTRED("area_1x1", 36, 36, "", 0, 0),
    CENTRED("area_2x2", 76, 76, "", 0, 0),
    CENTRED("area_1x2", 36, 76, "", 0, 0),
    CENTRED("level_mark", 10, 10, "tex_cup_gold.png", 1, 1),
    // The walkers, a little smaller than a cell of 40 units.
    CENTRED("walker_human_1", 20, 20, "tex_walker_human_1.png", 1, 1),
    CENTRED("walker_human_2", 20, 20, "tex_walker_human_2.png", 1, 1),
    CENTRED("walker_human_3", 20, 20, "tex_walker_human_3.png", 1, 1),
    CENTRED("walker_human_4", 20, 20, "tex_walker_human_4.png", 1, 1),
    CENTRED("walker_human_5", 20, 20, "tex_walker_human_5.png", 1, 1),
    CENTRED("walker_worker", 22, 22, "tex_walker_worker.png", 1, 1),
    // The drowning tourist, the tourist on the rope and the rescue helicopter.
    CENTRED("fig_swimmer", 48, 48, "tex_swimmer.png", 1, 1),
    CENTRED("fig_lifted", 48, 48, "tex_lifted.png", 1, 1),
    CENTRED("heli_body", 128, 64, "tex_helicopter.png", 1, 1),
    // A job's bar over its building: a frame, and a fill that grows to the right from its left end.
    CENTRED("job_bar_frame", 40, 8, "tex_loading_frame.png", 1, 1),
    {"job_bar_fill", 0, -3, 36, 3, "tex_loading_fill.png", 1, 1},
    // Areas of text objects: only their bounding box is read.
    CENTRED("box_title", 440, 36, "", 0, 0),
    CENTRED("box_message", 420, 110, "", 0, 0),
    CENTRED("box_button", 190, 40, "", 0, 0),
    CENTRED("box_label", 300, 32, "", 0, 0),
    CENTRED("box_line", 360, 32, "", 0, 0),
    CENTRED("box_welcome", 700, 40, "", 0, 0),
    CENTRED("box_page", 420, 380, "", 0, 0),
    CENTRED("box_speech", 520, 150, "", 0, 0),
    CENTRED("box_bubble", 340, 120, "", 0, 0),
    // The assistant's wider bubble on the map, for a closed island's list of requirements.
    CENTRED("bubble_wide", 580, 260, "tex_bubble.png", 1, 1),
    CENTRED("box_bubble_wide", 520, 190, "", 0, 0),
    CENTRED("box_credits", 560, 440, "", 0, 0),
    // A hint's sentence of two lines in a popup; a column of the help page and a row beside an icon.
    CENTRED("box_hint", 280, 44, "", 0, 0),
    CENTRED("box_column", 270, 460, "", 0, 0),
    CENTRED("box_row", 240, 48, "", 0, 0),
};

std::string Model(const sQuad& q) {
    content::cBytes b;
    bool geometry = q.texture[0] != '\0';
    // Box: the extent, one unit deep so that pick rays along z always cross it.
    b.F32(q.x0), b.F32(q.y0), b.F32(-1);
    b.F32(q.x1), b.F32(q.y1), b.F32(1);
    b.Str(q.name);
    b.U32(kFvfXyzTex1);
    if (geometry) {
        // Bottom left, top left, top right, bottom right.
        const float v[4][5] = {{q.x0, q.y0, 0, 0, q.v1}, {q.x0, q.y1, 0, 0, 0}, {q.x1, q.y1, 0, q.u1, 0},
                               {q.x1, q.y0, 0, q.u1, q.v1}};
        b.U32(sizeof v);
        b.Raw(v, sizeof v);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        b.U32(6);
        for (uint16_t i : indices)
            b.U16(i);
        b.U32(1);  // one subset
        b.U32(0);  // start index
        b.U32(2);  // triangles
        b.U32(0);  // key-track sets
        b.U32(0);  // u32 values
        b.U32(0);  // matrices
        b.U32(1);  // texture names
        b.Str(q.texture);
    } else {
        b.U32(0); // vertex bytes
        b.U32(0); // indices
        b.U32(0); // subsets
    }
    for (int section = 0; section < 8; ++section)
        b.U32(0); // bone names, bones, nodes, skeletal animations, key times, channels, morph tracks, morph times
    b.U32(0);     // morph animations
    if (q.frames > 0) {
        // Cells side by side in one row; each animation runs over all of them.
        b.F32(q.u1), b.F32(0);
        b.U32(uint32_t(q.frames)), b.U32(uint32_t(q.frames));
        const struct {
            const char* name;
            float seconds;
        } animations[] = {{"build", 1.0f}, {"income", 30.0f}};
        b.U32(2);
        for (const auto& animation : animations) {
            b.Str(animation.name);
            b.F32(0), b.F32(float(q.frames - 1)), b.F32(animation.seconds);
            b.U8(0); // not looped
        }
    } else {
        b.F32(0), b.F32(0);
        b.U32(0), b.U32(0); // no texture animation
        b.U32(0);
    }
    return b.Data();
}

// One motion: keys share their index with the key times (in frames); a track may be left empty.
struct sMotion {
    const char* name;
    std::vector<float> times;
    std::vector<std::vector<float>> positions, scales, colours; // x, y, z / offsets / r, g, b, a
};

std::string Motion(const sMotion& m) {
    content::cBytes b;
    b.U32(uint32_t(m.positions.size()));
    for (const auto& p : m.positions)
        b.F32(p[0]), b.F32(p[1]), b.F32(p[2]), b.F32(0);
    b.U32(0); // rotation keys
    b.U32(uint32_t(m.scales.size()));
    for (const auto& s : m.scales)
        b.F32(s[0]), b.F32(s[1]), b.F32(s[2]), b.F32(0);
    b.U32(uint32_t(m.colours.size()));
    for (const auto& c : m.colours)
        b.F32(c[0]), b.F32(c[1]), b.F32(c[2]), b.F32(c[3]);
    b.U32(uint32_t(m.times.size()));
    for (float t : m.times)
        b.F32(t);
    return b.Data();
}

std::vector<sMotion> Motions() {
    std::vector<sMotion> motions;
    // Frames 0-10 fade in, 10-20 stay, 20-30 fade out: scenes cut "appear", "working", "disappear",
    // "show", "hide", "start" and "game_start" from it. Only the colour moves, so an object keeps its place.
    motions.push_back({"fade", {0, 10, 20, 30}, {}, {}, {{1, 1, 1, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 0}}});
    // A card's cover: "fade" with a last key long after the fade out, so that the clip that turns a card
    // (frames 20-60) leaves its face in view a while before the game compares the pair and turns it back.
    motions.push_back({"card_turn", {0, 10, 20, 30, 60}, {}, {},
                       {{1, 1, 1, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 0}, {1, 1, 1, 0}}});
    // The same for shading quads: black, at most six tenths opaque.
    motions.push_back({"shade", {0, 10, 20, 30}, {}, {}, {{0, 0, 0, 0}, {0, 0, 0, 0.6f}, {0, 0, 0, 0.6f}, {0, 0, 0, 0}}});
    // A gentle brightness pulse for looping idle clips.
    motions.push_back({"pulse", {0, 10, 20}, {}, {}, {{1, 1, 1, 1}, {0.85f, 0.9f, 1, 1}, {1, 1, 1, 1}}});
    // The marker over what a story request asks for: a ring that swells by half and fades a little, and an
    // arrow that drops 16 units towards it and back (frames 0-20 each, in front of the object).
    motions.push_back({"beacon", {0, 10, 20}, {}, {{0, 0, 0}, {0.5f, 0.5f, 0}, {0, 0, 0}},
                       {{1, 1, 1, 1}, {1, 1, 1, 0.55f}, {1, 1, 1, 1}}});
    motions.push_back({"bounce", {0, 10, 20}, {{0, 0, -6}, {0, -16, -6}, {0, 0, -6}}, {}, {}});
    // The glow under that ring: the same swell, half see-through, so the object shows through it.
    motions.push_back({"beacon_glow", {0, 10, 20}, {}, {{0, 0, 0}, {0.5f, 0.5f, 0}, {0, 0, 0}},
                       {{1, 1, 1, 0.5f}, {1, 1, 1, 0.3f}, {1, 1, 1, 0.5f}}});
    // Boxes centred on the screen grow in and shrink out (frames as for "fade"), in front of the screens
    // below them (at depth 0 and farther) and of their own shade (at -10). The options window also opens
    // over the pause window, and message and question boxes over either: each stands in front of the
    // boxes it shows over, its shade between.
    std::vector<float> centre = {512, 384, 0};
    auto pop = [&motions](const char* name, float depth) {
        const std::vector<float> at = {512, 384, depth};
        motions.push_back({name, {0, 10, 20, 30}, {at, at, at, at},
                           {{-0.15f, -0.15f, 0}, {0, 0, 0}, {0, 0, 0}, {-0.15f, -0.15f, 0}},
                           {{1, 1, 1, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 0}}});
    };
    pop("pop_centre", -20);      // shade at -10
    pop("pop_centre_over", -30); // shade at -25
    pop("pop_centre_top", -40);  // shade at -35
    // The loading bar's fill from its left end at (264, 150): nearly nothing at frame 0, whole at 100.
    std::vector<float> barStart = {264, 150, 0};
    motions.push_back({"bar_grow", {0, 100}, {barStart, barStart}, {{-0.98f, 0, 0}, {0, 0, 0}}, {}});
    // A job's bar fill, its left end 18 units left of the bar's centre and just in front of the frame:
    // nearly nothing at frame 0, whole at 100.
    std::vector<float> jobBarStart = {-18, 0, -1};
    motions.push_back({"job_bar", {0, 100}, {jobBarStart, jobBarStart}, {{-0.98f, 0, 0}, {0, 0, 0}}, {}});
    // The level map zooms into the screen's centre before a level starts: frames 0-10 grow it to nearly
    // twice its size.
    motions.push_back({"zoom", {0, 10}, {centre, centre}, {{0, 0, 0}, {0.8f, 0.8f, 0}}, {}});
    // A walker's step: its figure bobs up and back over frames 0-10.
    motions.push_back({"walk_bob", {0, 5, 10}, {{0, 0, 0}, {0, 2, 0}, {0, 0, 0}}, {}, {}});
    // A swimmer or a hovering helicopter bobbing round its place (frames 0-20), then rising 80 units (frames
    // 20-30): "working" and "safe" cut the bob, "up" the climb.
    motions.push_back({"bob", {0, 10, 20, 30}, {{0, 0, 0}, {0, 4, 0}, {0, 0, 0}, {0, 80, 0}}, {}, {}});
    return motions;
}

} // namespace

int main(int argc, char** argv) {
    content::sToolArguments arguments;
    if (!content::ParseArguments(argc, argv, arguments))
        return 2;
    bool ok = true;
    for (const sQuad& quad : kQuads)
        ok = content::WriteFile(arguments.root, std::string("data/models/") + quad.name + ".model", Model(quad)) && ok;
    // The sixteen road shapes, one cell each: "road_0".."road_15" on "tex_road_0.png".."tex_road_15.png".
    for (int shape = 0; shape < 16; ++shape) {
        const std::string name = "road_" + std::to_string(shape);
        const std::string texture = "tex_road_" + std::to_string(shape) + ".png";
        const sQuad road = CENTRED(name.c_str(), 40, 40, texture.c_str(), 1, 1);
        ok = content::WriteFile(arguments.root, "data/models/" + name + ".model", Model(road)) && ok;
    }
    for (const sMotion& motion : Motions())
        ok = content::WriteFile(arguments.root, std::string("data/motions/") + motion.name + ".motion", Motion(motion)) &&
             ok;
    return ok ? 0 : 1;
}
