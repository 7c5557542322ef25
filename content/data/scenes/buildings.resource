<?xml version="1.0" encoding="UTF-8"?>
<!-- The buildings as they stand on a level: one object per type of "building_config", named like the type
     (a ground plot by its full name, "ground_" and a number), drawn by its model over the cells it takes. Each
     fades in when it falls into place, is built and bought, and fades out when demolished; its job's bar
     stands over its "pb". The offer's sign ("sales") and price ("cost") and the job's bar stand nearer than
     the roads (3 in front of the level) and the walkers (at -220), which pass over the cells around. -->
<scenes>
  <resource name="buildings" type="scene_resource">
    <geometry name="hq" model="bld_hq_2x2" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 44 -280"/>
    </geometry>
    <geometry name="ground_1" model="bld_ground_1x1" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 -280"/>
    </geometry>
    <geometry name="ground_2" model="bld_ground_1x1" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 -280"/>
    </geometry>
    <geometry name="hotel_button_0" model="bld_hut" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 44 -280"/>
      <!-- The free places sign: one guest figure per free place ("tourists"), shown by the hotel. -->
      <touristmetr name="no_tourist" model="box_counter" visible="0" local="0.6 0 0 0 0.6 0 0 0 1 0 -46 -1"/>
      <!-- Earning: the repair mark, the area an income building's count lights up and an outside owner's
           offer; the level marks, the income sign and the offer's price. -->
      <object name="parent">
        <geometry name="repair" model="glow" color="0.8 1 0.35 0.2" visible="0" local="1 0 0 0 1 0 0 0 1 0 0 -1">
          <!-- The spanner says "needs repair" for as long as the building is broken. -->
          <geometry name="mark" model="mark_repair" local="1.3 0 0 0 1.3 0 0 0 1 0 0 -1"/>
        </geometry>
        <geometry name="area" model="area_2x2" visible="0"/>
        <object name="sales" local="1 0 0 0 1 0 0 0 1 0 54 -300">
          <button name="buy" model="button_square" click_snd="button_click">
            <geometry name="icon" model="icon_buy" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
          </button>
        </object>
      </object>
      <object name="info" local="1 0 0 0 1 0 0 0 1 34 36 -1">
        <geometry name="level_1" model="level_mark" local="1 0 0 0 1 0 0 0 1 -22 0 0"/>
        <geometry name="level_2" model="level_mark" local="1 0 0 0 1 0 0 0 1 -11 0 0"/>
        <geometry name="level_3" model="level_mark" local="1 0 0 0 1 0 0 0 1 0 0 0"/>
      </object>
      <geometry name="income" model="icon_money" local="0.5 0 0 0 0.5 0 0 0 1 -30 36 -1"/>
      <text name="cost" model="box_counter" font_id="29" alignment="cc" text="0" local="1 0 0 0 1 0 0 0 1 0 -28 -300">
        <!-- On a light plate, nearer than the roads and the walkers: the price reads on grass and sand. -->
        <geometry name="plate" model="plate_light" local="0.5 0 0 0 0.4 0 0 0 1 0 0 0.5"/>
      </text>
    </geometry>
    <geometry name="hotel_button_1" model="bld_bungalow" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 44 -280"/>
      <!-- The free places sign: one guest figure per free place ("tourists"), shown by the hotel. -->
      <touristmetr name="no_tourist" model="box_counter" visible="0" local="0.6 0 0 0 0.6 0 0 0 1 0 -46 -1"/>
      <!-- Earning: the repair mark, the area an income building's count lights up and an outside owner's
           offer; the level marks, the income sign and the offer's price. -->
      <object name="parent">
        <geometry name="repair" model="glow" color="0.8 1 0.35 0.2" visible="0" local="1 0 0 0 1 0 0 0 1 0 0 -1">
          <!-- The spanner says "needs repair" for as long as the building is broken. -->
          <geometry name="mark" model="mark_repair" local="1.3 0 0 0 1.3 0 0 0 1 0 0 -1"/>
        </geometry>
        <geometry name="area" model="area_2x2" visible="0"/>
        <object name="sales" local="1 0 0 0 1 0 0 0 1 0 54 -300">
          <button name="buy" model="button_square" click_snd="button_click">
            <geometry name="icon" model="icon_buy" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
          </button>
        </object>
      </object>
      <object name="info" local="1 0 0 0 1 0 0 0 1 34 36 -1">
        <geometry name="level_1" model="level_mark" local="1 0 0 0 1 0 0 0 1 -22 0 0"/>
        <geometry name="level_2" model="level_mark" local="1 0 0 0 1 0 0 0 1 -11 0 0"/>
        <geometry name="level_3" model="level_mark" local="1 0 0 0 1 0 0 0 1 0 0 0"/>
      </object>
      <geometry name="income" model="icon_money" local="0.5 0 0 0 0.5 0 0 0 1 -30 36 -1"/>
      <text name="cost" model="box_counter" font_id="29" alignment="cc" text="0" local="1 0 0 0 1 0 0 0 1 0 -28 -300">
        <!-- On a light plate, nearer than the roads and the walkers: the price reads on grass and sand. -->
        <geometry name="plate" model="plate_light" local="0.5 0 0 0 0.4 0 0 0 1 0 0 0.5"/>
      </text>
    </geometry>
    <geometry name="hotel_button_2" model="bld_guest_house" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 44 -280"/>
      <!-- The free places sign: one guest figure per free place ("tourists"), shown by the hotel. -->
      <touristmetr name="no_tourist" model="box_counter" visible="0" local="0.6 0 0 0 0.6 0 0 0 1 0 -46 -1"/>
      <!-- Earning: the repair mark, the area an income building's count lights up and an outside owner's
           offer; the level marks, the income sign and the offer's price. -->
      <object name="parent">
        <geometry name="repair" model="glow" color="0.8 1 0.35 0.2" visible="0" local="1 0 0 0 1 0 0 0 1 0 0 -1">
          <!-- The spanner says "needs repair" for as long as the building is broken. -->
          <geometry name="mark" model="mark_repair" local="1.3 0 0 0 1.3 0 0 0 1 0 0 -1"/>
        </geometry>
        <geometry name="area" model="area_2x2" visible="0"/>
        <object name="sales" local="1 0 0 0 1 0 0 0 1 0 54 -300">
          <button name="buy" model="button_square" click_snd="button_click">
            <geometry name="icon" model="icon_buy" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
          </button>
        </object>
      </object>
      <object name="info" local="1 0 0 0 1 0 0 0 1 34 36 -1">
        <geometry name="level_1" model="level_mark" local="1 0 0 0 1 0 0 0 1 -22 0 0"/>
        <geometry name="level_2" model="level_mark" local="1 0 0 0 1 0 0 0 1 -11 0 0"/>
        <geometry name="level_3" model="level_mark" local="1 0 0 0 1 0 0 0 1 0 0 0"/>
      </object>
      <geometry name="income" model="icon_money" local="0.5 0 0 0 0.5 0 0 0 1 -30 36 -1"/>
      <text name="cost" model="box_counter" font_id="29" alignment="cc" text="0" local="1 0 0 0 1 0 0 0 1 0 -28 -300">
        <!-- On a light plate, nearer than the roads and the walkers: the price reads on grass and sand. -->
        <geometry name="plate" model="plate_light" local="0.5 0 0 0 0.4 0 0 0 1 0 0 0.5"/>
      </text>
    </geometry>
    <geometry name="hotel_button_3" model="bld_grand_hotel" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 44 -280"/>
      <!-- The free places sign: one guest figure per free place ("tourists"), shown by the hotel. -->
      <touristmetr name="no_tourist" model="box_counter" visible="0" local="0.6 0 0 0 0.6 0 0 0 1 0 -46 -1"/>
      <!-- Earning: the repair mark, the area an income building's count lights up and an outside owner's
           offer; the level marks, the income sign and the offer's price. -->
      <object name="parent">
        <geometry name="repair" model="glow" color="0.8 1 0.35 0.2" visible="0" local="1 0 0 0 1 0 0 0 1 0 0 -1">
          <!-- The spanner says "needs repair" for as long as the building is broken. -->
          <geometry name="mark" model="mark_repair" local="1.3 0 0 0 1.3 0 0 0 1 0 0 -1"/>
        </geometry>
        <geometry name="area" model="area_2x2" visible="0"/>
        <object name="sales" local="1 0 0 0 1 0 0 0 1 0 54 -300">
          <button name="buy" model="button_square" click_snd="button_click">
            <geometry name="icon" model="icon_buy" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
          </button>
        </object>
      </object>
      <object name="info" local="1 0 0 0 1 0 0 0 1 34 36 -1">
        <geometry name="level_1" model="level_mark" local="1 0 0 0 1 0 0 0 1 -22 0 0"/>
        <geometry name="level_2" model="level_mark" local="1 0 0 0 1 0 0 0 1 -11 0 0"/>
        <geometry name="level_3" model="level_mark" local="1 0 0 0 1 0 0 0 1 0 0 0"/>
      </object>
      <geometry name="income" model="icon_money" local="0.5 0 0 0 0.5 0 0 0 1 -30 36 -1"/>
      <text name="cost" model="box_counter" font_id="29" alignment="cc" text="0" local="1 0 0 0 1 0 0 0 1 0 -28 -300">
        <!-- On a light plate, nearer than the roads and the walkers: the price reads on grass and sand. -->
        <geometry name="plate" model="plate_light" local="0.5 0 0 0 0.4 0 0 0 1 0 0 0.5"/>
      </text>
    </geometry>
    <!-- The tourists' arrival point: where the level's tourists gather before they walk to the hotels. -->
    <geometry name="tourist_wait" model="icon_people" motion="fade" local="0.6 0 0 0 0.6 0 0 0 1 0 0 0">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 -280"/>
    </geometry>
    <geometry name="income_button_0" model="bld_ice_cream" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 -280"/>
      <!-- Earning: the repair mark and ground area, the level marks, the income sign and the areas served. -->
      <object name="parent">
        <geometry name="repair" model="glow" color="0.8 1 0.35 0.2" visible="0" local="0.5 0 0 0 0.5 0 0 0 1 0 0 -1">
          <!-- The spanner says "needs repair" for as long as the building is broken. -->
          <geometry name="mark" model="mark_repair" local="1.6 0 0 0 1.6 0 0 0 1 0 0 -1"/>
        </geometry>
        <geometry name="area" model="area_1x1" visible="0"/>
        <!-- An outside owner's offer: the sign with its buy button over the kiosk. -->
        <object name="sales" local="1 0 0 0 1 0 0 0 1 0 44 -300">
          <button name="buy" model="button_square" click_snd="button_click">
            <geometry name="icon" model="icon_buy" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
          </button>
        </object>
      </object>
      <object name="info" local="1 0 0 0 1 0 0 0 1 16 24 -1">
        <geometry name="level_1" model="level_mark" local="1 0 0 0 1 0 0 0 1 -22 0 0"/>
        <geometry name="level_2" model="level_mark" local="1 0 0 0 1 0 0 0 1 -11 0 0"/>
        <geometry name="level_3" model="level_mark" local="1 0 0 0 1 0 0 0 1 0 0 0"/>
      </object>
      <geometry name="income" model="icon_money" local="0.5 0 0 0 0.5 0 0 0 1 -16 24 -1"/>
      <object name="range_0"><geometry name="area" model="range_3x3" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
      <object name="range_1"><geometry name="area" model="range_5x5" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
      <object name="range_2"><geometry name="area" model="range_7x7" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
      <object name="range_3"><geometry name="area" model="range_9x9" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
      <!-- The offer's price under it. -->
      <text name="cost" model="box_counter" font_id="29" alignment="cc" text="0" local="1 0 0 0 1 0 0 0 1 0 -28 -300">
        <!-- On a light plate, nearer than the roads and the walkers: the price reads on grass and sand. -->
        <geometry name="plate" model="plate_light" local="0.5 0 0 0 0.4 0 0 0 1 0 0 0.5"/>
      </text>
    </geometry>
    <geometry name="income_button_1" model="bld_souvenir" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 -280"/>
      <!-- Earning: the repair mark and ground area, the level marks, the income sign and the areas served. -->
      <object name="parent">
        <geometry name="repair" model="glow" color="0.8 1 0.35 0.2" visible="0" local="0.5 0 0 0 0.5 0 0 0 1 0 0 -1">
          <!-- The spanner says "needs repair" for as long as the building is broken. -->
          <geometry name="mark" model="mark_repair" local="1.6 0 0 0 1.6 0 0 0 1 0 0 -1"/>
        </geometry>
        <geometry name="area" model="area_1x1" visible="0"/>
        <!-- An outside owner's offer: the sign with its buy button over the shop. -->
        <object name="sales" local="1 0 0 0 1 0 0 0 1 0 44 -300">
          <button name="buy" model="button_square" click_snd="button_click">
            <geometry name="icon" model="icon_buy" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
          </button>
        </object>
      </object>
      <object name="info" local="1 0 0 0 1 0 0 0 1 16 24 -1">
        <geometry name="level_1" model="level_mark" local="1 0 0 0 1 0 0 0 1 -22 0 0"/>
        <geometry name="level_2" model="level_mark" local="1 0 0 0 1 0 0 0 1 -11 0 0"/>
        <geometry name="level_3" model="level_mark" local="1 0 0 0 1 0 0 0 1 0 0 0"/>
      </object>
      <geometry name="income" model="icon_money" local="0.5 0 0 0 0.5 0 0 0 1 -16 24 -1"/>
      <object name="range_0"><geometry name="area" model="range_3x3" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
      <object name="range_1"><geometry name="area" model="range_5x5" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
      <object name="range_2"><geometry name="area" model="range_7x7" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
      <object name="range_3"><geometry name="area" model="range_9x9" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
      <!-- The offer's price under it. -->
      <text name="cost" model="box_counter" font_id="29" alignment="cc" text="0" local="1 0 0 0 1 0 0 0 1 0 -28 -300">
        <!-- On a light plate, nearer than the roads and the walkers: the price reads on grass and sand. -->
        <geometry name="plate" model="plate_light" local="0.5 0 0 0 0.4 0 0 0 1 0 0 0.5"/>
      </text>
    </geometry>
    <geometry name="income_button_2" model="bld_cafe" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 -280"/>
      <!-- Earning: the repair mark and ground area, the level marks, the income sign and the areas served. -->
      <object name="parent">
        <geometry name="repair" model="glow" color="0.8 1 0.35 0.2" visible="0" local="0.5 0 0 0 0.5 0 0 0 1 0 0 -1">
          <!-- The spanner says "needs repair" for as long as the building is broken. -->
          <geometry name="mark" model="mark_repair" local="1.6 0 0 0 1.6 0 0 0 1 0 0 -1"/>
        </geometry>
        <geometry name="area" model="area_1x1" visible="0"/>
        <!-- An outside owner's offer: the sign with its buy button over the shop. -->
        <object name="sales" local="1 0 0 0 1 0 0 0 1 0 44 -300">
          <button name="buy" model="button_square" click_snd="button_click">
            <geometry name="icon" model="icon_buy" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
          </button>
        </object>
      </object>
      <object name="info" local="1 0 0 0 1 0 0 0 1 16 24 -1">
        <geometry name="level_1" model="level_mark" local="1 0 0 0 1 0 0 0 1 -22 0 0"/>
        <geometry name="level_2" model="level_mark" local="1 0 0 0 1 0 0 0 1 -11 0 0"/>
        <geometry name="level_3" model="level_mark" local="1 0 0 0 1 0 0 0 1 0 0 0"/>
      </object>
      <geometry name="income" model="icon_money" local="0.5 0 0 0 0.5 0 0 0 1 -16 24 -1"/>
      <object name="range_0"><geometry name="area" model="range_3x3" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
      <object name="range_1"><geometry name="area" model="range_5x5" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
      <object name="range_2"><geometry name="area" model="range_7x7" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
      <object name="range_3"><geometry name="area" model="range_9x9" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
      <!-- The offer's price under it. -->
      <text name="cost" model="box_counter" font_id="29" alignment="cc" text="0" local="1 0 0 0 1 0 0 0 1 0 -28 -300">
        <!-- On a light plate, nearer than the roads and the walkers: the price reads on grass and sand. -->
        <geometry name="plate" model="plate_light" local="0.5 0 0 0 0.4 0 0 0 1 0 0 0.5"/>
      </text>
    </geometry>
    <geometry name="income_button_3" model="bld_restaurant" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 44 -280"/>
      <!-- Earning: the repair mark and ground area, the level marks, the income sign and the areas served. -->
      <object name="parent">
        <geometry name="repair" model="glow" color="0.8 1 0.35 0.2" visible="0" local="0.5 0 0 0 0.5 0 0 0 1 0 0 -1">
          <!-- The spanner says "needs repair" for as long as the building is broken. -->
          <geometry name="mark" model="mark_repair" local="1.6 0 0 0 1.6 0 0 0 1 0 0 -1"/>
        </geometry>
        <geometry name="area" model="area_2x2" visible="0"/>
      </object>
      <object name="info" local="1 0 0 0 1 0 0 0 1 36 44 -1">
        <geometry name="level_1" model="level_mark" local="1 0 0 0 1 0 0 0 1 -22 0 0"/>
        <geometry name="level_2" model="level_mark" local="1 0 0 0 1 0 0 0 1 -11 0 0"/>
        <geometry name="level_3" model="level_mark" local="1 0 0 0 1 0 0 0 1 0 0 0"/>
      </object>
      <geometry name="income" model="icon_money" local="0.5 0 0 0 0.5 0 0 0 1 -36 44 -1"/>
      <object name="range_0"><geometry name="area" model="range_3x3" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
      <object name="range_1"><geometry name="area" model="range_5x5" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
      <object name="range_2"><geometry name="area" model="range_7x7" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
      <object name="range_3"><geometry name="area" model="range_9x9" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
    </geometry>
    <geometry name="income_button_4" model="bld_boat_hire" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 44 -280"/>
      <!-- Earning: the repair mark and ground area, the level marks, the income sign and the areas served. -->
      <object name="parent">
        <geometry name="repair" model="glow" color="0.8 1 0.35 0.2" visible="0" local="0.5 0 0 0 0.5 0 0 0 1 0 0 -1">
          <!-- The spanner says "needs repair" for as long as the building is broken. -->
          <geometry name="mark" model="mark_repair" local="1.6 0 0 0 1.6 0 0 0 1 0 0 -1"/>
        </geometry>
        <geometry name="area" model="area_1x2" visible="0"/>
      </object>
      <object name="info" local="1 0 0 0 1 0 0 0 1 16 44 -1">
        <geometry name="level_1" model="level_mark" local="1 0 0 0 1 0 0 0 1 -22 0 0"/>
        <geometry name="level_2" model="level_mark" local="1 0 0 0 1 0 0 0 1 -11 0 0"/>
        <geometry name="level_3" model="level_mark" local="1 0 0 0 1 0 0 0 1 0 0 0"/>
      </object>
      <geometry name="income" model="icon_money" local="0.5 0 0 0 0.5 0 0 0 1 -16 44 -1"/>
      <object name="range_0"><geometry name="area" model="range_3x3" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
      <object name="range_1"><geometry name="area" model="range_5x5" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
      <object name="range_2"><geometry name="area" model="range_7x7" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
      <object name="range_3"><geometry name="area" model="range_9x9" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
    </geometry>
    <geometry name="income_button_5" model="bld_floating_bar" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 44 -280"/>
      <!-- Earning: the repair mark and ground area, the level marks, the income sign and the areas served. -->
      <object name="parent">
        <geometry name="repair" model="glow" color="0.8 1 0.35 0.2" visible="0" local="0.5 0 0 0 0.5 0 0 0 1 0 0 -1">
          <!-- The spanner says "needs repair" for as long as the building is broken. -->
          <geometry name="mark" model="mark_repair" local="1.6 0 0 0 1.6 0 0 0 1 0 0 -1"/>
        </geometry>
        <geometry name="area" model="area_2x2" visible="0"/>
      </object>
      <object name="info" local="1 0 0 0 1 0 0 0 1 36 44 -1">
        <geometry name="level_1" model="level_mark" local="1 0 0 0 1 0 0 0 1 -22 0 0"/>
        <geometry name="level_2" model="level_mark" local="1 0 0 0 1 0 0 0 1 -11 0 0"/>
        <geometry name="level_3" model="level_mark" local="1 0 0 0 1 0 0 0 1 0 0 0"/>
      </object>
      <geometry name="income" model="icon_money" local="0.5 0 0 0 0.5 0 0 0 1 -36 44 -1"/>
      <object name="range_0"><geometry name="area" model="range_3x3" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
      <object name="range_1"><geometry name="area" model="range_5x5" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
      <object name="range_2"><geometry name="area" model="range_7x7" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
      <object name="range_3"><geometry name="area" model="range_9x9" local="1 0 0 0 1 0 0 0 1 0 0 1"/></object>
    </geometry>
    <geometry name="raiting_button_0" model="bld_flower_bed" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 -280"/>
    </geometry>
    <geometry name="raiting_button_1" model="bld_fountain" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 -280"/>
    </geometry>
    <geometry name="raiting_button_2" model="bld_flower_garden" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 -280"/>
    </geometry>
    <geometry name="raiting_button_3" model="bld_playground" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 -280"/>
    </geometry>
    <geometry name="raiting_button_4" model="bld_mini_golf" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 -280"/>
    </geometry>
    <geometry name="raiting_button_5" model="bld_stage" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 -280"/>
    </geometry>
    <geometry name="help_button_0" model="bld_repair_yard" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 -280"/>
      <!-- What the building acts on: the 3 x 3 cells around it, shown while it is selected. -->
      <object name="range" visible="0">
        <geometry name="area" model="range_3x3"/>
      </object>
    </geometry>
    <geometry name="help_button_1" model="bld_storehouse" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 -280"/>
      <!-- What the building acts on: the 3 x 3 cells around it, shown while it is selected. -->
      <object name="range" visible="0">
        <geometry name="area" model="range_3x3"/>
      </object>
    </geometry>
    <geometry name="help_button_2" model="bld_lifeguard" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 -280"/>
      <!-- What the building acts on: the 3 x 3 cells around it, shown while it is selected. -->
      <object name="range" visible="0">
        <geometry name="area" model="range_3x3"/>
      </object>
    </geometry>
    <geometry name="lighthouse" model="bld_lighthouse" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 -280"/>
    </geometry>
  </resource>
  <resource name="building_bars" type="scene_resource">
    <geometry name="frame" model="job_bar_frame"/>
    <geometry name="fill" model="job_bar_fill" motion="job_bar" local="1 0 0 0 1 0 0 0 1 -18 0 -1">
      <add_motion name="build" first="0" last="100" length="1"/>
    </geometry>
  </resource>
  <resource name="demolishing_bars" type="scene_resource">
    <geometry name="frame" model="job_bar_frame"/>
    <geometry name="fill" model="job_bar_fill" motion="job_bar" local="1 0 0 0 1 0 0 0 1 -18 0 -1">
      <add_motion name="build" first="0" last="100" length="1"/>
    </geometry>
  </resource>
  <resource name="upgrading_bars" type="scene_resource">
    <geometry name="frame" model="job_bar_frame"/>
    <geometry name="fill" model="job_bar_fill" motion="job_bar" local="1 0 0 0 1 0 0 0 1 -18 0 -1">
      <add_motion name="build" first="0" last="100" length="1"/>
    </geometry>
  </resource>
  <resource name="repairing_bars" type="scene_resource">
    <geometry name="frame" model="job_bar_frame"/>
    <geometry name="fill" model="job_bar_fill" motion="job_bar" local="1 0 0 0 1 0 0 0 1 -18 0 -1">
      <add_motion name="build" first="0" last="100" length="1"/>
    </geometry>
  </resource>
  <resource name="sell_bars" type="scene_resource">
    <geometry name="frame" model="job_bar_frame"/>
    <geometry name="fill" model="job_bar_fill" motion="job_bar" local="1 0 0 0 1 0 0 0 1 -18 0 -1">
      <add_motion name="build" first="0" last="100" length="1"/>
    </geometry>
  </resource>
  <!-- Over a sold building's bar: the money it brought in rises and fades. -->
  <resource name="sale_sfx" type="scene_resource">
    <object name="income">
      <text name="money" model="box_counter" font_id="39" alignment="cc" text="" motion="fade" color="0 1 1 1"
            local="1 0 0 0 1 0 0 0 1 0 12 -2">
        <add_motion name="sale_sfx" first="0" last="30" length="1.5"/>
      </text>
    </object>
  </resource>
  <!-- Over a bought building: a flash of the selection glow. -->
  <resource name="buy_house_sfx" type="scene_resource">
    <geometry name="flash" model="job_bar_frame" motion="fade" color="0 1 1 1" local="1 0 0 0 1 0 0 0 1 0 0 -2">
      <add_motion name="buy" first="0" last="30" length="1"/>
    </geometry>
  </resource>
  <!-- Over a building that no road reaches. -->
  <resource name="no_road" type="scene_resource">
    <geometry name="sign" model="job_bar_frame" color="1 1 0.3 0.2" local="1 0 0 0 1 0 0 0 1 0 -24 -2"/>
  </resource>
</scenes>
