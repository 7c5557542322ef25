<?xml version="1.0" encoding="UTF-8"?>
<!-- The level screens: the game panel along the bottom ("interface") and one scene per level, named like
     the level's location on the map. The panel's pages ("page_" and a number) open from its page
     buttons ("button_"), beside the small counter plates ("back_"); the time line with the medal times
     runs along the top. -->
<scenes>
  <resource name="interface" type="scene_resource">
    <!-- The bar fades in while the panel appears: once the panel works, a waiting level holds its clips. -->
    <geometry name="bar" model="hud_bar" motion="fade" local="1 0 0 0 1 0 0 0 1 512 75 5">
      <add_motion name="start" first="0" last="10" length="0.3"/>
      <add_motion name="appear" first="0" last="10" length="0.3"/>
    </geometry>
    <!-- Dark plates under the white figures at the top, which stand over the sea and the island. -->
    <geometry name="plate_time" model="plate_dark" local="2.45 0 0 0 0.7 0 0 0 1 160 734 1"/>
    <geometry name="plate_money" model="plate_dark" local="1.25 0 0 0 1.35 0 0 0 1 948 714 1"/>
    <geometry name="line" model="box_line" local="1 0 0 0 1 0 0 0 1 200 734 0">
      <geometry name="gold" model="cup_gold" local="1 0 0 0 1 0 0 0 1 -160 0 -1"/>
      <geometry name="silver" model="cup_silver" visible="0" local="1 0 0 0 1 0 0 0 1 -160 0 -1"/>
      <geometry name="bronze" model="cup_bronze" visible="0" local="1 0 0 0 1 0 0 0 1 -160 0 -1"/>
      <geometry name="cur_icon" model="icon_time" local="1 0 0 0 1 0 0 0 1 -120 0 -1"/>
      <text name="cur_time" model="box_counter" font_id="0" alignment="lc" text="00:00" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 -40 0 -1"/>
      <text name="goal_time" model="box_counter" font_id="2" alignment="lc" text="00:00" color="1 1 0.88 0.54" local="1 0 0 0 1 0 0 0 1 60 0 -1"/>
      <!-- The warning indicators rest see-through; their clips fade them in and out. -->
      <geometry name="plus" model="glow" motion="fade" color="0 1 1 1" local="1 0 0 0 1 0 0 0 1 140 0 0">
        <add_motion name="plus_show" first="0" last="10" length="0.4"/>
        <add_motion name="plus_hide" first="20" last="30" length="0.4"/>
      </geometry>
      <geometry name="minus" model="icon_time" motion="fade" color="0 1 0.45 0.35" local="1 0 0 0 1 0 0 0 1 140 0 -1">
        <add_motion name="minus_show" first="0" last="10" length="0.4"/>
        <add_motion name="minus_hide" first="20" last="30" length="0.4"/>
      </geometry>
    </geometry>
    <geometry name="line_bound" model="box_line"/>
    <button name="button_0" model="button_square" click_snd="button_click" local="1 0 0 0 1 0 0 0 1 48 104 2">
      <geometry name="icon" model="icon_page_hotels" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
    </button>
    <button name="button_1" model="button_square" click_snd="button_click" local="1 0 0 0 1 0 0 0 1 108 104 2">
      <geometry name="icon" model="icon_page_sights" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
    </button>
    <button name="button_2" model="button_square" click_snd="button_click" local="1 0 0 0 1 0 0 0 1 168 104 2">
      <geometry name="icon" model="icon_page_shops" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
    </button>
    <button name="button_3" model="button_square" click_snd="button_click" local="1 0 0 0 1 0 0 0 1 228 104 2">
      <geometry name="icon" model="icon_page_services" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
    </button>
    <button name="button_4" model="button_square" click_snd="button_click" local="1 0 0 0 1 0 0 0 1 288 104 2">
      <geometry name="icon" model="icon_materials" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
    </button>
    <button name="button_5" model="button_square" click_snd="button_click" local="1 0 0 0 1 0 0 0 1 348 104 2">
      <geometry name="icon" model="icon_worker" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
    </button>
    <object name="back_0" local="1 0 0 0 1 0 0 0 1 48 44 2">
      <geometry name="tourist" model="icon_people" local="1 0 0 0 1 0 0 0 1 0 12 -1">
        <text name="tourist" model="box_counter" font_id="2" alignment="cc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 -26 -1"/>
      </geometry>
    </object>
    <object name="back_1" local="1 0 0 0 1 0 0 0 1 108 44 2">
      <geometry name="bag_icon" model="icon_waiting" local="1 0 0 0 1 0 0 0 1 0 12 -1">
        <text name="bag" model="box_counter" font_id="2" alignment="cc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 -26 -1"/>
      </geometry>
      <geometry name="bag_animated" model="glow" motion="fade" color="0 1 1 1" local="1 0 0 0 1 0 0 0 1 0 12 -1">
        <add_motion name="tourist_in" first="0" last="30" length="0.8"/>
      </geometry>
    </object>
    <object name="back_2" local="1 0 0 0 1 0 0 0 1 168 44 2"/>
    <object name="back_3" local="1 0 0 0 1 0 0 0 1 228 44 2"/>
    <object name="back_4" local="1 0 0 0 1 0 0 0 1 288 44 2">
      <geometry name="material_icon" model="icon_materials" local="1 0 0 0 1 0 0 0 1 0 12 -1">
        <text name="material" model="box_counter" font_id="2" alignment="cc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 -26 -1"/>
      </geometry>
      <!-- Out of materials: a tag over the island just above the material button, on a dark plate of its own
           (the column below holds the counter; the pulse sets the text's colour, light). -->
      <text name="no_material" model="box_counter" font_id="2" alignment="cc" text_id="no_material" visible="0" motion="pulse" color="1 1 0.8 0.7" local="1 0 0 0 1 0 0 0 1 0 122 -1">
        <add_motion name="no_material" first="0" last="20" length="1.2" loop="1"/>
        <geometry name="plate" model="plate_dark" local="0.85 0 0 0 0.45 0 0 0 1 0 0 1"/>
      </text>
      <!-- The clock of a running material delivery. -->
      <geometry name="clock" model="icon_time" motion="fade" visible="0" local="1 0 0 0 1 0 0 0 1 0 12 -2">
        <add_motion name="build" first="10" last="20" length="1"/>
        <add_motion name="hide" first="20" last="30" length="0.4"/>
      </geometry>
    </object>
    <object name="back_5" local="1 0 0 0 1 0 0 0 1 348 44 2">
      <geometry name="worker_icon" model="icon_worker" local="1 0 0 0 1 0 0 0 1 0 12 -1">
        <text name="worker" model="box_counter" font_id="2" alignment="cc" text="0/0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 -26 -1"/>
      </geometry>
    </object>
    <building_page name="page_0" local="1 0 0 0 1 0 0 0 1 720 80 2">
      <button name="hotel_button_0" model="button_square" local="1 0 0 0 1 0 0 0 1 -220 0 -1">
        <geometry name="icon" model="icon_hut" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        <geometry name="push" model="glow" visible="0" color="0.8 1 0.9 0.5" local="1 0 0 0 1 0 0 0 1 0 0 -2"/>
        <geometry name="lock" model="cup_passed" visible="0" color="1 0.4 0.4 0.4" local="1 0 0 0 1 0 0 0 1 14 -14 -2"/>
      </button>
      <button name="hotel_button_1" model="button_square" local="1 0 0 0 1 0 0 0 1 -158 0 -1">
        <geometry name="icon" model="icon_bungalow" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        <geometry name="push" model="glow" visible="0" color="0.8 1 0.9 0.5" local="1 0 0 0 1 0 0 0 1 0 0 -2"/>
        <geometry name="lock" model="cup_passed" visible="0" color="1 0.4 0.4 0.4" local="1 0 0 0 1 0 0 0 1 14 -14 -2"/>
      </button>
      <button name="hotel_button_2" model="button_square" local="1 0 0 0 1 0 0 0 1 -96 0 -1">
        <geometry name="icon" model="icon_guest_house" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        <geometry name="push" model="glow" visible="0" color="0.8 1 0.9 0.5" local="1 0 0 0 1 0 0 0 1 0 0 -2"/>
        <geometry name="lock" model="cup_passed" visible="0" color="1 0.4 0.4 0.4" local="1 0 0 0 1 0 0 0 1 14 -14 -2"/>
      </button>
      <button name="hotel_button_3" model="button_square" local="1 0 0 0 1 0 0 0 1 -34 0 -1">
        <geometry name="icon" model="icon_grand_hotel" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        <geometry name="push" model="glow" visible="0" color="0.8 1 0.9 0.5" local="1 0 0 0 1 0 0 0 1 0 0 -2"/>
        <geometry name="lock" model="cup_passed" visible="0" color="1 0.4 0.4 0.4" local="1 0 0 0 1 0 0 0 1 14 -14 -2"/>
      </button>
      <geometry name="tourist_big_icon" ignore="true" model="icon_people" local="1 0 0 0 1 0 0 0 1 240 10 -1">
        <text name="tourist" model="box_counter" font_id="0" alignment="cc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 -34 -1"/>
      </geometry>
    </building_page>
    <building_page name="page_1" visible="0" local="1 0 0 0 1 0 0 0 1 720 80 2">
      <button name="raiting_button_0" model="button_square" local="1 0 0 0 1 0 0 0 1 -220 0 -1">
        <geometry name="icon" model="icon_flower_bed" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        <geometry name="push" model="glow" visible="0" color="0.8 1 0.9 0.5" local="1 0 0 0 1 0 0 0 1 0 0 -2"/>
        <geometry name="lock" model="cup_passed" visible="0" color="1 0.4 0.4 0.4" local="1 0 0 0 1 0 0 0 1 14 -14 -2"/>
      </button>
      <button name="raiting_button_1" model="button_square" local="1 0 0 0 1 0 0 0 1 -158 0 -1">
        <geometry name="icon" model="icon_fountain" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        <geometry name="push" model="glow" visible="0" color="0.8 1 0.9 0.5" local="1 0 0 0 1 0 0 0 1 0 0 -2"/>
        <geometry name="lock" model="cup_passed" visible="0" color="1 0.4 0.4 0.4" local="1 0 0 0 1 0 0 0 1 14 -14 -2"/>
      </button>
      <button name="raiting_button_2" model="button_square" local="1 0 0 0 1 0 0 0 1 -96 0 -1">
        <geometry name="icon" model="icon_flower_garden" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        <geometry name="push" model="glow" visible="0" color="0.8 1 0.9 0.5" local="1 0 0 0 1 0 0 0 1 0 0 -2"/>
        <geometry name="lock" model="cup_passed" visible="0" color="1 0.4 0.4 0.4" local="1 0 0 0 1 0 0 0 1 14 -14 -2"/>
      </button>
      <button name="raiting_button_3" model="button_square" local="1 0 0 0 1 0 0 0 1 -34 0 -1">
        <geometry name="icon" model="icon_playground" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        <geometry name="push" model="glow" visible="0" color="0.8 1 0.9 0.5" local="1 0 0 0 1 0 0 0 1 0 0 -2"/>
        <geometry name="lock" model="cup_passed" visible="0" color="1 0.4 0.4 0.4" local="1 0 0 0 1 0 0 0 1 14 -14 -2"/>
      </button>
      <button name="raiting_button_4" model="button_square" local="1 0 0 0 1 0 0 0 1 28 0 -1">
        <geometry name="icon" model="icon_mini_golf" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        <geometry name="push" model="glow" visible="0" color="0.8 1 0.9 0.5" local="1 0 0 0 1 0 0 0 1 0 0 -2"/>
        <geometry name="lock" model="cup_passed" visible="0" color="1 0.4 0.4 0.4" local="1 0 0 0 1 0 0 0 1 14 -14 -2"/>
      </button>
      <button name="raiting_button_5" model="button_square" local="1 0 0 0 1 0 0 0 1 90 0 -1">
        <geometry name="icon" model="icon_stage" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        <geometry name="push" model="glow" visible="0" color="0.8 1 0.9 0.5" local="1 0 0 0 1 0 0 0 1 0 0 -2"/>
        <geometry name="lock" model="cup_passed" visible="0" color="1 0.4 0.4 0.4" local="1 0 0 0 1 0 0 0 1 14 -14 -2"/>
      </button>
      <geometry name="bag_big_icon" ignore="true" model="icon_waiting" local="1 0 0 0 1 0 0 0 1 240 10 -1">
        <text name="bag" model="box_counter" font_id="0" alignment="cc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 -34 -1"/>
      </geometry>
      <geometry name="bag_animated" ignore="true" model="glow" motion="fade" color="0 1 1 1" local="1 0 0 0 1 0 0 0 1 240 10 0">
        <add_motion name="tourist_in" first="0" last="30" length="0.8"/>
      </geometry>
    </building_page>
    <building_page name="page_2" visible="0" local="1 0 0 0 1 0 0 0 1 720 80 2">
      <button name="income_button_0" model="button_square" local="1 0 0 0 1 0 0 0 1 -220 0 -1">
        <geometry name="icon" model="icon_ice_cream" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        <geometry name="push" model="glow" visible="0" color="0.8 1 0.9 0.5" local="1 0 0 0 1 0 0 0 1 0 0 -2"/>
        <geometry name="lock" model="cup_passed" visible="0" color="1 0.4 0.4 0.4" local="1 0 0 0 1 0 0 0 1 14 -14 -2"/>
      </button>
      <button name="income_button_1" model="button_square" local="1 0 0 0 1 0 0 0 1 -158 0 -1">
        <geometry name="icon" model="icon_souvenir" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        <geometry name="push" model="glow" visible="0" color="0.8 1 0.9 0.5" local="1 0 0 0 1 0 0 0 1 0 0 -2"/>
        <geometry name="lock" model="cup_passed" visible="0" color="1 0.4 0.4 0.4" local="1 0 0 0 1 0 0 0 1 14 -14 -2"/>
      </button>
      <button name="income_button_2" model="button_square" local="1 0 0 0 1 0 0 0 1 -96 0 -1">
        <geometry name="icon" model="icon_cafe" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        <geometry name="push" model="glow" visible="0" color="0.8 1 0.9 0.5" local="1 0 0 0 1 0 0 0 1 0 0 -2"/>
        <geometry name="lock" model="cup_passed" visible="0" color="1 0.4 0.4 0.4" local="1 0 0 0 1 0 0 0 1 14 -14 -2"/>
      </button>
      <button name="income_button_3" model="button_square" local="1 0 0 0 1 0 0 0 1 -34 0 -1">
        <geometry name="icon" model="icon_restaurant" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        <geometry name="push" model="glow" visible="0" color="0.8 1 0.9 0.5" local="1 0 0 0 1 0 0 0 1 0 0 -2"/>
        <geometry name="lock" model="cup_passed" visible="0" color="1 0.4 0.4 0.4" local="1 0 0 0 1 0 0 0 1 14 -14 -2"/>
      </button>
      <button name="income_button_4" model="button_square" local="1 0 0 0 1 0 0 0 1 28 0 -1">
        <geometry name="icon" model="icon_boat_hire" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        <geometry name="push" model="glow" visible="0" color="0.8 1 0.9 0.5" local="1 0 0 0 1 0 0 0 1 0 0 -2"/>
        <geometry name="lock" model="cup_passed" visible="0" color="1 0.4 0.4 0.4" local="1 0 0 0 1 0 0 0 1 14 -14 -2"/>
      </button>
      <button name="income_button_5" model="button_square" local="1 0 0 0 1 0 0 0 1 90 0 -1">
        <geometry name="icon" model="icon_floating_bar" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        <geometry name="push" model="glow" visible="0" color="0.8 1 0.9 0.5" local="1 0 0 0 1 0 0 0 1 0 0 -2"/>
        <geometry name="lock" model="cup_passed" visible="0" color="1 0.4 0.4 0.4" local="1 0 0 0 1 0 0 0 1 14 -14 -2"/>
      </button>
    </building_page>
    <building_page name="page_3" visible="0" local="1 0 0 0 1 0 0 0 1 720 80 2">
      <button name="help_button_0" model="button_square" local="1 0 0 0 1 0 0 0 1 -220 0 -1">
        <geometry name="icon" model="icon_repair_yard" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        <geometry name="push" model="glow" visible="0" color="0.8 1 0.9 0.5" local="1 0 0 0 1 0 0 0 1 0 0 -2"/>
        <geometry name="lock" model="cup_passed" visible="0" color="1 0.4 0.4 0.4" local="1 0 0 0 1 0 0 0 1 14 -14 -2"/>
      </button>
      <button name="help_button_1" model="button_square" local="1 0 0 0 1 0 0 0 1 -158 0 -1">
        <geometry name="icon" model="icon_storehouse" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        <geometry name="push" model="glow" visible="0" color="0.8 1 0.9 0.5" local="1 0 0 0 1 0 0 0 1 0 0 -2"/>
        <geometry name="lock" model="cup_passed" visible="0" color="1 0.4 0.4 0.4" local="1 0 0 0 1 0 0 0 1 14 -14 -2"/>
      </button>
      <button name="help_button_2" model="button_square" local="1 0 0 0 1 0 0 0 1 -96 0 -1">
        <geometry name="icon" model="icon_lifeguard" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        <geometry name="push" model="glow" visible="0" color="0.8 1 0.9 0.5" local="1 0 0 0 1 0 0 0 1 0 0 -2"/>
        <geometry name="lock" model="cup_passed" visible="0" color="1 0.4 0.4 0.4" local="1 0 0 0 1 0 0 0 1 14 -14 -2"/>
      </button>
    </building_page>
    <material_page name="page_4" visible="0" local="1 0 0 0 1 0 0 0 1 720 80 2">
      <!-- Material offers: a batch ("lot") for a price, one delivery at a time while the clocks run. -->
      <button name="material_button_0" model="button_square" click_snd="button_click" local="1 0 0 0 1 0 0 0 1 -220 0 -1">
        <geometry name="icon" model="icon_materials" local="0.7 0 0 0 0.7 0 0 0 1 0 8 -1"/>
        <text name="lot" model="box_counter" font_id="2" alignment="cc" text="x0" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 0 -13 -1"/>
        <text name="price" model="box_counter" font_id="2" alignment="cc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 -40 -1"/>
      </button>
      <button name="material_button_1" model="button_square" click_snd="button_click" local="1 0 0 0 1 0 0 0 1 -158 0 -1">
        <geometry name="icon" model="icon_materials" local="0.7 0 0 0 0.7 0 0 0 1 0 8 -1"/>
        <text name="lot" model="box_counter" font_id="2" alignment="cc" text="x0" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 0 -13 -1"/>
        <text name="price" model="box_counter" font_id="2" alignment="cc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 -40 -1"/>
      </button>
      <button name="material_button_2" model="button_square" click_snd="button_click" local="1 0 0 0 1 0 0 0 1 -96 0 -1">
        <geometry name="icon" model="icon_materials" local="0.7 0 0 0 0.7 0 0 0 1 0 8 -1"/>
        <text name="lot" model="box_counter" font_id="2" alignment="cc" text="x0" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 0 -13 -1"/>
        <text name="price" model="box_counter" font_id="2" alignment="cc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 -40 -1"/>
      </button>
      <button name="material_button_bonus" model="button_square" click_snd="button_click" local="1 0 0 0 1 0 0 0 1 -34 0 -1">
        <!-- The bonus offer: the materials' icon in a glow kept above the lot, which reads on the button. -->
        <geometry name="glow" model="glow" local="0.35 0 0 0 0.35 0 0 0 1 0 11 -0.5"/>
        <geometry name="icon" model="icon_materials" local="0.7 0 0 0 0.7 0 0 0 1 0 8 -1"/>
        <text name="lot" model="box_counter" font_id="2" alignment="cc" text="x0" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 0 -13 -1"/>
        <text name="price" model="box_counter" font_id="2" alignment="cc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 -40 -1"/>
      </button>
      <object name="build_progress" visible="0" local="3 0 0 0 3 0 0 0 1 -127 0 -2">
        <geometry name="frame" model="job_bar_frame" motion="fade">
          <add_motion name="build" first="10" last="20" length="1"/>
          <add_motion name="hide" first="20" last="30" length="0.4"/>
        </geometry>
        <geometry name="fill" model="job_bar_fill" motion="job_bar">
          <add_motion name="build" first="0" last="100" length="1"/>
        </geometry>
      </object>
      <!-- The delivery's clock beside its bar, clear of the road button at the panel's right end. -->
      <geometry name="clock_big" model="icon_time" motion="fade" visible="0" local="1.2 0 0 0 1.2 0 0 0 1 40 0 -2">
        <add_motion name="build" first="10" last="20" length="1"/>
        <add_motion name="hide" first="20" last="30" length="0.4"/>
      </geometry>
      <geometry name="material_big_icon" model="icon_materials" local="1 0 0 0 1 0 0 0 1 240 10 -1">
        <text name="material" model="box_counter" font_id="0" alignment="cc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 -34 -1"/>
      </geometry>
      <!-- Out of materials: a tag above the offers, on a dark plate as by the material button (the pulse
           sets the text's colour, light). -->
      <text name="no_material" model="box_name" font_id="2" alignment="cc" text_id="no_material" visible="0" motion="pulse" color="1 1 0.8 0.7" local="1 0 0 0 1 0 0 0 1 -127 44 -1">
        <add_motion name="no_material" first="0" last="20" length="1.2" loop="1"/>
        <geometry name="plate" model="plate_dark" local="0.85 0 0 0 0.45 0 0 0 1 0 0 1"/>
      </text>
    </material_page>
    <worker_page name="page_5" visible="0" local="1 0 0 0 1 0 0 0 1 720 80 2">
      <!-- Worker offers: workers hired ("lot") for a price, one hire at a time. -->
      <button name="worker_button_0" model="button_square" click_snd="button_click" local="1 0 0 0 1 0 0 0 1 -220 0 -1">
        <geometry name="icon" model="icon_worker" local="0.7 0 0 0 0.7 0 0 0 1 0 8 -1"/>
        <text name="lot" model="box_counter" font_id="2" alignment="cc" text="x0" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 0 -13 -1"/>
        <text name="price" model="box_counter" font_id="2" alignment="cc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 -40 -1"/>
      </button>
      <button name="worker_button_1" model="button_square" click_snd="button_click" local="1 0 0 0 1 0 0 0 1 -158 0 -1">
        <geometry name="icon" model="icon_worker" local="0.7 0 0 0 0.7 0 0 0 1 0 8 -1"/>
        <text name="lot" model="box_counter" font_id="2" alignment="cc" text="x0" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 0 -13 -1"/>
        <text name="price" model="box_counter" font_id="2" alignment="cc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 -40 -1"/>
      </button>
      <button name="worker_button_2" model="button_square" click_snd="button_click" local="1 0 0 0 1 0 0 0 1 -96 0 -1">
        <geometry name="icon" model="icon_worker" local="0.7 0 0 0 0.7 0 0 0 1 0 8 -1"/>
        <text name="lot" model="box_counter" font_id="2" alignment="cc" text="x0" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 0 -13 -1"/>
        <text name="price" model="box_counter" font_id="2" alignment="cc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 -40 -1"/>
      </button>
      <object name="build_progress" visible="0" local="3 0 0 0 3 0 0 0 1 -127 0 -2">
        <geometry name="frame" model="job_bar_frame" motion="fade">
          <add_motion name="build" first="10" last="20" length="1"/>
          <add_motion name="hide" first="20" last="30" length="0.4"/>
        </geometry>
        <geometry name="fill" model="job_bar_fill" motion="job_bar">
          <add_motion name="build" first="0" last="100" length="1"/>
        </geometry>
      </object>
      <geometry name="worker_big_icon" model="icon_worker" local="1 0 0 0 1 0 0 0 1 240 10 -1">
        <text name="worker" model="box_counter" font_id="0" alignment="cc" text="0/0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 -34 -1"/>
      </geometry>
    </worker_page>
    <!-- The building action page: the selected building's actions, one group at a time ("buy" for a
         building on sale, "building" for the player's own, "special" for a scripted building's own buttons),
         with the anchors of the buildings' information windows. -->
    <object name="page_6" visible="0" local="1 0 0 0 1 0 0 0 1 720 80 2">
      <object name="buy" visible="0">
        <button name="buy" model="button_square" local="1 0 0 0 1 0 0 0 1 -220 0 -1">
          <geometry name="icon" model="icon_buy" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        </button>
      </object>
      <object name="building" visible="0">
        <button name="upgrade" model="button_square" local="1 0 0 0 1 0 0 0 1 -220 0 -1">
          <geometry name="icon" model="icon_upgrade" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        </button>
        <button name="sell" model="button_square" local="1 0 0 0 1 0 0 0 1 -158 0 -1">
          <geometry name="icon" model="icon_sell" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        </button>
        <button name="remove" model="button_square" local="1 0 0 0 1 0 0 0 1 -96 0 -1">
          <geometry name="icon" model="icon_demolish" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        </button>
        <button name="cancel_sell" model="button_square" visible="0" local="1 0 0 0 1 0 0 0 1 -220 0 -1">
          <geometry name="icon" model="icon_sell" color="1 1 0.45 0.35" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        </button>
        <button name="cancel_demolish" model="button_square" visible="0" local="1 0 0 0 1 0 0 0 1 -220 0 -1">
          <geometry name="icon" model="icon_demolish" color="1 1 0.45 0.35" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        </button>
      </object>
      <!-- The scripted buildings' own buttons, named as their scripts add them. -->
      <object name="special" visible="0">
        <button name="light_beacon" model="button_square" visible="0" local="1 0 0 0 1 0 0 0 1 -220 0 -1">
          <geometry name="icon" model="icon_beacon" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        </button>
      </object>
      <!-- A selected hotel: its name, guests of places, what it earns of a full house's income and what its
           guests would earn one level up. -->
      <object name="hotel_info" visible="0" local="1 0 0 0 1 0 0 0 1 0 170 -10">
        <geometry name="back" model="panel_popup" local="0.8 0 0 0 0.8 0 0 0 1 0 0 0"/>
        <text name="name" model="box_name" font_id="1" alignment="cc" text="" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 0 55 -1"/>
        <geometry name="tourists_icon" model="icon_people" local="1 0 0 0 1 0 0 0 1 -80 10 -1"/>
        <text name="tourists" model="box_counter" font_id="0" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 4 10 -1"/>
        <geometry name="income_icon" model="icon_money" local="1 0 0 0 1 0 0 0 1 20 10 -1"/>
        <text name="cur_income" model="box_counter" font_id="0" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 104 10 -1"/>
        <text name="upg_income" model="box_counter" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 104 -24 -1"/>
      </object>
      <!-- A selected rating building: its name and the tourists it draws. -->
      <object name="rating_info" visible="0" local="1 0 0 0 1 0 0 0 1 0 170 -10">
        <geometry name="back" model="panel_popup" local="0.8 0 0 0 0.8 0 0 0 1 0 0 0"/>
        <text name="name" model="box_name" font_id="1" alignment="cc" text="" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 0 55 -1"/>
        <geometry name="bag_icon" model="icon_people" local="1 0 0 0 1 0 0 0 1 -40 4 -1"/>
        <text name="bag" model="box_counter" font_id="0" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 44 4 -1"/>
      </object>
      <!-- A selected income building: its name, what it earns (of what it would earn with every place
           of its range taken), the tourists in its range, and a note while it can still be upgraded. -->
      <object name="income_info" visible="0" local="1 0 0 0 1 0 0 0 1 0 170 -10">
        <geometry name="back" model="panel_popup" local="0.8 0 0 0 0.8 0 0 0 1 0 0 0"/>
        <text name="name" model="box_name" font_id="1" alignment="cc" text="" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 0 55 -1"/>
        <geometry name="tourists_icon" model="icon_people" local="1 0 0 0 1 0 0 0 1 -80 10 -1"/>
        <text name="cur_tourists" model="box_counter" font_id="0" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 4 10 -1"/>
        <geometry name="income_icon" model="icon_money" local="1 0 0 0 1 0 0 0 1 20 10 -1"/>
        <text name="income" model="box_counter" font_id="0" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 104 10 -1"/>
        <text name="upg_txt" model="box_name" font_id="2" alignment="cc" text_id="income_upgrade_hint" visible="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 -28 -1"/>
      </object>
      <!-- A selected support building: its name and what it does. -->
      <object name="support_info" visible="0" local="1 0 0 0 1 0 0 0 1 0 170 -10">
        <geometry name="back" model="panel_popup" local="0.8 0 0 0 0.8 0 0 0 1 0 0 0"/>
        <text name="name" model="box_name" font_id="1" alignment="cc" text="" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 0 55 -1"/>
        <text name="desc" model="box_label" font_id="2" alignment="cc" text="" color="1 0.17 0.23 0.29" local="0.8 0 0 0 1 0 0 0 1 0 4 -1"/>
      </object>
    </object>
    <!-- The detail blocks of the build buttons' info popups: the type the mouse rests on, above the popup. A
         hotel's full-house income and places, an income building's income, a rating building's tourists, a
         support building's name and what it does. -->
    <object name="build_info" visible="0" local="1 0 0 0 1 0 0 0 1 720 310 -10">
      <geometry name="back" model="panel_popup" local="0.8 0 0 0 0.8 0 0 0 1 0 0 0"/>
      <text name="name" model="box_name" font_id="1" alignment="cc" text="" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 0 55 -1"/>
      <geometry name="income_icon" model="icon_money" local="1 0 0 0 1 0 0 0 1 -90 4 -1"/>
      <text name="income" model="box_counter" font_id="0" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -6 4 -1"/>
      <geometry name="tourist_icon" model="icon_people" local="1 0 0 0 1 0 0 0 1 20 4 -1"/>
      <text name="tourist" model="box_counter" font_id="0" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 104 4 -1"/>
    </object>
    <object name="rating_info" visible="0" local="1 0 0 0 1 0 0 0 1 720 310 -10">
      <geometry name="back" model="panel_popup" local="0.8 0 0 0 0.8 0 0 0 1 0 0 0"/>
      <text name="name" model="box_name" font_id="1" alignment="cc" text="" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 0 55 -1"/>
      <geometry name="bag_icon" model="icon_people" local="1 0 0 0 1 0 0 0 1 -40 4 -1"/>
      <text name="bag" model="box_counter" font_id="0" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 44 4 -1"/>
    </object>
    <object name="income_info" visible="0" local="1 0 0 0 1 0 0 0 1 720 310 -10">
      <geometry name="back" model="panel_popup" local="0.8 0 0 0 0.8 0 0 0 1 0 0 0"/>
      <text name="name" model="box_name" font_id="1" alignment="cc" text="" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 0 55 -1"/>
      <geometry name="income_icon" model="icon_money" local="1 0 0 0 1 0 0 0 1 -40 4 -1"/>
      <text name="income" model="box_counter" font_id="0" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 44 4 -1"/>
    </object>
    <object name="support_info" visible="0" local="1 0 0 0 1 0 0 0 1 720 310 -10">
      <geometry name="back" model="panel_popup" local="0.8 0 0 0 0.8 0 0 0 1 0 0 0"/>
      <text name="name01" model="box_name" font_id="1" alignment="cc" text="" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 0 55 -1"/>
      <text name="desc" model="box_label" font_id="2" alignment="cc" text="" color="1 0.17 0.23 0.29" local="0.8 0 0 0 1 0 0 0 1 0 4 -1"/>
    </object>
    <geometry name="money_icon" model="icon_money" motion="pulse" local="1 0 0 0 1 0 0 0 1 900 734 0">
      <add_motion name="income_done" first="0" last="20" length="0.6"/>
      <text name="money" model="box_counter" font_id="0" alignment="lc" text="0" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 82 0 -1"/>
    </geometry>
    <geometry name="income_progress" model="icon_time" motion="pulse" local="1 0 0 0 1 0 0 0 1 900 694 0">
      <add_motion name="income" first="0" last="20" length="20"/>
    </geometry>
    <text name="income" model="box_counter" font_id="2" alignment="lc" text="0" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 982 694 -1"/>
    <!-- Each change of money floats in, stays a moment and fades. -->
    <text name="small_money" model="box_counter" font_id="39" alignment="lc" text="" visible="0" motion="fade" color="0 1 1 1" local="1 0 0 0 1 0 0 0 1 982 654 -2">
      <add_motion name="appear" first="0" last="10" length="0.3"/>
      <add_motion name="working" first="10" last="20" length="1.2"/>
      <add_motion name="disappear" first="20" last="30" length="0.5"/>
    </text>
    <!-- The demolish mode: a click on a building then asks whether to pull it down. -->
    <button name="remove" model="button_square" local="1 0 0 0 1 0 0 0 1 418 104 2">
      <geometry name="icon" model="icon_demolish" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
    </button>
    <!-- Paints roads while held down over the island; a second click (or a right click) ends it. -->
    <button name="road" model="button_square" local="1 0 0 0 1 0 0 0 1 890 104 2">
      <geometry name="icon" model="icon_road" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
    </button>
    <button name="menu" model="button_square" local="1 0 0 0 1 0 0 0 1 418 44 2">
      <text name="label" model="box_counter" font_id="2" alignment="cc" text_id="button_menu" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
    </button>
    <!-- The level's tasks, one row each under the time line (the rows of the scene "goals" come in at the
         start), and the button that opens the goals window with the medal times again. -->
    <object name="goal_1" visible="0" local="1 0 0 0 1 0 0 0 1 140 692 2"/>
    <object name="goal_2" visible="0" local="1 0 0 0 1 0 0 0 1 140 654 2"/>
    <object name="goal_3" visible="0" local="1 0 0 0 1 0 0 0 1 140 616 2"/>
    <button name="goals" model="button_square" local="1 0 0 0 1 0 0 0 1 890 44 2">
      <text name="label" model="box_counter" font_id="2" alignment="cc" text_id="button_goals" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
    </button>
  </resource>

  <resource name="location1" type="scene_resource">
    <geometry name="ground" model="island_1" local="1 0 0 0 1 0 0 0 1 512 384 60"/>
    <!-- The cells the buildings stand on, over the island: 16 x 10 cells of 40 units. -->
    <geometry name="field" model="field" width="16" height="10" local="1 0 0 0 1 0 0 0 1 512 368 55"/>
  </resource>

  <resource name="location2" type="scene_resource">
    <geometry name="ground" model="island_2" local="1 0 0 0 1 0 0 0 1 512 384 60"/>
    <!-- The cells the buildings stand on, over the island: 16 x 10 cells of 40 units. -->
    <geometry name="field" model="field" width="16" height="10" local="1 0 0 0 1 0 0 0 1 512 368 55"/>
  </resource>

  <resource name="location3" type="scene_resource">
    <geometry name="ground" model="island_3" local="1 0 0 0 1 0 0 0 1 512 384 60"/>
    <!-- The cells the buildings stand on, over the island: 16 x 10 cells of 40 units. -->
    <geometry name="field" model="field" width="16" height="10" local="1 0 0 0 1 0 0 0 1 512 368 55"/>
  </resource>
</scenes>
