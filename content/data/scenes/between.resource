<?xml version="1.0" encoding="UTF-8"?>
<!-- The screens between levels: the global panel across the top with the characters it shows, the level map
     with its cups, marks and route price bubble, the research lab with its bubbles and signs, and the
     results window of a completed level. Research buttons are named after their research, locations
     "location" followed by their number, routes "route_" followed by the island's number. -->
<scenes>
  <!-- The strip of the player's wealth, income, time to the target, research points and characters. The
       income gain floats up under it ("map_income_sfx"); bonus signs show while their bonus is applied. -->
  <resource name="global_panel" type="scene_resource">
    <geometry name="line" model="panel_strip" motion="fade" local="1 0 0 0 1 0 0 0 1 512 728 0">
      <add_motion name="appear" first="0" last="10" length="0.3"/>
      <add_motion name="disappear" first="20" last="30" length="0.3"/>
      <geometry name="money_icon" model="icon_money" local="1 0 0 0 1 0 0 0 1 -470 0 -1">
        <text name="money" model="box_counter" font_id="0" alignment="lc" text="0" color="1 1 1 1"
              local="1 0 0 0 1 0 0 0 1 82 0 -1"/>
      </geometry>
      <!-- Fills up over each 30 s income period (the panel holds its "income" animation there). -->
      <geometry name="income_gauge" model="gauge" local="1 0 0 0 1 0 0 0 1 -300 0 -1"/>
      <text name="income_label" model="box_counter" font_id="2" alignment="rc" text_id="panel_income" color="1 1 1 1"
            local="1 0 0 0 1 0 0 0 1 -280 0 -1"/>
      <text name="income" model="box_counter" font_id="0" alignment="lc" text="0" color="1 1 1 1"
            local="1 0 0 0 1 0 0 0 1 -150 0 -1"/>
      <!-- The time until the wealth reaches its goal at this income, under its label. -->
      <text name="time_label" model="box_label" font_id="2" alignment="lc" text_id="panel_time" color="1 1 1 1"
            local="1 0 0 0 1 0 0 0 1 62 22 -1"/>
      <geometry name="time_icon" model="icon_time" local="0.7 0 0 0 0.7 0 0 0 1 -70 -8 -1"/>
      <text name="time" model="box_counter" font_id="0" alignment="lc" text="" color="1 1 1 1"
            local="1 0 0 0 1 0 0 0 1 2 -8 -1"/>
      <geometry name="research_icon" model="icon_research" local="1 0 0 0 1 0 0 0 1 110 0 -1"/>
      <text name="research_points" model="box_counter" font_id="0" alignment="lc" text="0" color="1 1 1 1"
            local="1 0 0 0 1 0 0 0 1 192 0 -1"/>
      <object name="panel" local="1 0 0 0 1 0 0 0 1 300 0 -1">
        <object name="character_1" local="1 0 0 0 1 0 0 0 1 -40 0 0">
          <object name="dialog_helper" local="1 0 0 0 1 0 0 0 1 0 -120 0"/>
        </object>
        <object name="character_2" local="1 0 0 0 1 0 0 0 1 20 0 0">
          <object name="dialog_helper" local="1 0 0 0 1 0 0 0 1 0 -120 0"/>
        </object>
        <object name="character_3" local="1 0 0 0 1 0 0 0 1 80 0 0">
          <object name="dialog_helper" local="1 0 0 0 1 0 0 0 1 0 -120 0"/>
        </object>
      </object>
      <geometry name="dollar" model="icon_money" motion="fade" color="0 1 1 1" local="1 0 0 0 1 0 0 0 1 -190 -52 -2">
        <add_motion name="map_income_sfx" first="0" last="30" length="1.5"/>
        <text name="money" model="box_counter" font_id="39" alignment="lc" text="" color="1 1 1 1"
              local="1 0 0 0 1 0 0 0 1 78 0 -1"/>
      </geometry>
      <object name="bonus" local="1 0 0 0 1 0 0 0 1 440 0 -1">
        <button name="research" model="button_square" marker="research_lab" local="1 0 0 0 1 0 0 0 1 0 0 -1">
          <geometry name="icon" model="icon_research" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
        </button>
        <geometry name="bonus_fast_build" model="glow" visible="0" local="1 0 0 0 1 0 0 0 1 -48 0 0">
          <geometry name="icon" model="icon_time" local="1 0 0 0 1 0 0 0 1 0 0 -1"/>
        </geometry>
      </object>
    </geometry>
    <button name="menu" model="button" local="1 0 0 0 1 0 0 0 1 910 660 0">
      <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_menu" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
    </button>
  </resource>

  <!-- The story characters the quest scripts enable, each named after its character. -->
  <resource name="characters" type="scene_resource">
    <geometry name="ada" model="face_ada"/>
    <geometry name="tom" model="face_tom"/>
  </resource>

  <!-- The sea chart. A location is a level button named after its level; its shadow area takes the clicks
       while the location is reachable but not yet open. The map zooms in ("zoom_" and the island's number)
       before a level starts. -->
  <resource name="map" type="scene_resource">
    <object name="zoom_parent" motion="zoom" local="1 0 0 0 1 0 0 0 1 512 384 0">
      <!-- By the island of the location clicked: 0 the home island. -->
      <add_motion name="zoom_0" first="0" last="10" length="0.8"/>
      <add_motion name="zoom_1" first="0" last="10" length="0.8"/>
      <!-- The map's "start" as it is shown again: back out of the zoom. -->
      <add_motion name="start" first="0" last="0" length="0.01"/>
      <!-- The sea chart, its glints and the story's things zoom with the pins, so that a flag and its name
           stay on their island while the map closes in on it. -->
      <object name="zoom_parent_scale">
        <geometry name="background" model="map_background" local="1 0 0 0 1 0 0 0 1 0 0 40"/>
        <!-- Sunlight glinting on the sea now and then. -->
        <flash name="glint_1" model="glow" visible_time="0.4" random_min="3" random_max="7" local="0.3 0 0 0 0.3 0 0 0 1 -362 256 30"/>
        <flash name="glint_2" model="glow" visible_time="0.3" random_min="4" random_max="9" local="0.25 0 0 0 0.25 0 0 0 1 178 -234 30"/>
        <flash name="glint_3" model="glow" visible_time="0.4" random_min="5" random_max="10" local="0.3 0 0 0 0.3 0 0 0 1 88 -324 30"/>
        <!-- What the story's quests send the player to: the shell on Palm Cove's beach and Tom's boat. -->
        <geometry name="story_shell" model="find_shell" marker="shell_beach" local="0.6 0 0 0 0.6 0 0 0 1 -400 -112 -3"/>
        <geometry name="story_boat" model="boat" marker="tom_boat" local="1 0 0 0 1 0 0 0 1 48 -234 -3"/>
        <level_button name="location1" model="location_pin" hint="location_goals" local="1 0 0 0 1 0 0 0 1 -272 -140 -2">
          <!-- The island under the pin: where the location takes the pointer, clicks and its goals (not drawn). -->
          <geometry name="area" model="location_area" color="0 1 1 1" local="2.42 0 0 0 1.51 0 0 0 1 -1 -15 1"/>
          <!-- The name on a dark plate: white on the island's grass and sand would not read. -->
          <geometry name="plate" model="plate_dark" local="0.86 0 0 0 0.36 0 0 0 1 0 -44 -0.5"/>
          <text name="label" model="box_name" font_id="2" alignment="cc" text_id="location1" color="1 1 1 1"
                local="1 0 0 0 1 0 0 0 1 0 -44 -1"/>
          <geometry name="route" model="glow" local="1 0 0 0 1 0 0 0 1 0 -4 1">
            <object name="available"/>
            <object name="complete"/>
          </geometry>
        </level_button>
        <level_button name="location2" model="location_pin" hint="location_goals" local="1 0 0 0 1 0 0 0 1 8 100 -2">
          <!-- The island under the pin: where the location takes the pointer, clicks and its goals (not drawn). -->
          <geometry name="area" model="location_area" color="0 1 1 1" local="2.04 0 0 0 1.42 0 0 0 1 6 -16 1"/>
          <!-- The name on a dark plate: white on the island's grass and sand would not read. -->
          <geometry name="plate" model="plate_dark" local="0.86 0 0 0 0.36 0 0 0 1 0 -44 -0.5"/>
          <text name="label" model="box_name" font_id="2" alignment="cc" text_id="location2" color="1 1 1 1"
                local="1 0 0 0 1 0 0 0 1 0 -44 -1"/>
        </level_button>
        <level_button name="location3" model="location_pin" hint="location_goals" local="1 0 0 0 1 0 0 0 1 308 -100 -2">
          <!-- The island under the pin: where the location takes the pointer, clicks and its goals (not drawn). -->
          <geometry name="area" model="location_area" color="0 1 1 1" local="1.87 0 0 0 1.4 0 0 0 1 -1 -15 1"/>
          <!-- The name on a dark plate: white on the island's grass and sand would not read. -->
          <geometry name="plate" model="plate_dark" local="0.86 0 0 0 0.36 0 0 0 1 0 -44 -0.5"/>
          <text name="label" model="box_name" font_id="2" alignment="cc" text_id="location3" color="1 1 1 1"
                local="1 0 0 0 1 0 0 0 1 0 -44 -1"/>
        </level_button>
        <!-- Routes are named after the island they open ("route_" and its number, from 1 on). -->
        <!-- An open route: a ferry on its way, where the route's buy button stood. -->
        <geometry name="route_1" model="boat" local="0.5 0 0 0 0.5 0 0 0 1 160 -10 -1"/>
        <object name="bonus" local="1 0 0 0 1 0 0 0 1 -380 -300 -2">
          <!-- Shown once the story applies the bonus "fake_final": the last island's door. -->
          <button name="fake_final" model="button" local="1 0 0 0 1 0 0 0 1 440 0 0">
            <text name="label" model="box_button" font_id="0" alignment="cc" text_id="map_fake_final" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
          </button>
        </object>
      </object>
    </object>
    <!-- The closed locations' areas zoom as the chart does: the same clips about the same centre. -->
    <object name="shadow" motion="zoom" local="1 0 0 0 1 0 0 0 1 512 384 0">
      <add_motion name="zoom_0" first="0" last="10" length="0.8"/>
      <add_motion name="zoom_1" first="0" last="10" length="0.8"/>
      <add_motion name="start" first="0" last="0" length="0.01"/>
      <geometry name="location2" model="location_area" color="0.5 1 1 1" local="1 0 0 0 1 0 0 0 1 8 100 1"/>
      <geometry name="location3" model="location_area" color="0.5 1 1 1" local="1 0 0 0 1 0 0 0 1 308 -100 1"/>
    </object>
    <button name="buy_route_1" model="button_square" local="1 0 0 0 1 0 0 0 1 672 374 -3">
      <geometry name="icon" model="icon_money" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
    </button>
  </resource>

  <!-- An open location under the pointer, where its goals list stood while it was closed: its name, the cup
       of its best result ("open" while it is not passed yet) and a line saying what it is for the player. -->
  <resource name="location_open" type="scene_resource">
    <object name="root" local="1 0 0 0 1 0 0 0 1 230 0 -20">
      <geometry name="back" model="panel_goals" local="0.8 0 0 0 0.5 0 0 0 1 0 0 2">
        <text name="title" model="box_name" font_id="1" alignment="cc" text="" color="1 1 1 1"
              local="1.25 0 0 0 2 0 0 0 1 0 118 -1"/>
      </geometry>
      <object name="cups">
        <geometry name="open" model="location_pin" local="0.6 0 0 0 0.6 0 0 0 1 -120 -6 -3"/>
        <geometry name="passed" model="cup_passed" local="0.8 0 0 0 0.8 0 0 0 1 -120 -6 -3"/>
        <geometry name="bronze" model="cup_bronze" local="0.8 0 0 0 0.8 0 0 0 1 -120 -6 -3"/>
        <geometry name="silver" model="cup_silver" local="0.8 0 0 0 0.8 0 0 0 1 -120 -6 -3"/>
        <geometry name="gold" model="cup_gold" local="0.8 0 0 0 0.8 0 0 0 1 -120 -6 -3"/>
      </object>
      <text name="text" model="box_hint" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29"
            local="0.8 0 0 0 1 0 0 0 1 20 -6 -3"/>
    </object>
  </resource>

  <!-- What a location asks before it opens, beside its pin and clear of the global panel (moved in where it
       would leave the screen): one row a need of its level document, in the order the assistant names them
       ("level" the location to pass first, "route" the island's route, "building" a research named by its
       sign, then "money", "people", "income"), ticked once met. -->
  <resource name="location_goals" type="scene_resource">
    <object name="root" local="1 0 0 0 1 0 0 0 1 230 0 -20">
      <geometry name="back" model="panel_goals" local="1 0 0 0 1 0 0 0 1 0 0 2">
        <text name="title" model="box_name" font_id="1" alignment="cc" text_id="location_goals_title" color="1 1 1 1"
              local="1 0 0 0 1 0 0 0 1 0 118 -1"/>
      </geometry>
      <object name="slot_1" local="1 0 0 0 1 0 0 0 1 0 64 -1">
        <geometry name="complete_back" model="glow" color="0.5 0.6 1 0.6" local="3.8 0 0 0 0.33 0 0 0 1 0 0 1"/>
        <geometry name="check" model="cup_passed" local="0.8 0 0 0 0.8 0 0 0 1 150 0 -1"/>
        <object name="criteria">
          <geometry name="level" model="cup_passed" local="0.6 0 0 0 0.6 0 0 0 1 -150 0 -1">
            <text name="text" model="box_name" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1.67 0 0 0 1.67 0 0 0 1 250 0 -1"/>
          </geometry>
          <geometry name="route" model="boat" local="0.3 0 0 0 0.3 0 0 0 1 -150 0 -1">
            <text name="text" model="box_name" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="3.33 0 0 0 3.33 0 0 0 1 500 0 -1"/>
          </geometry>
          <geometry name="money" model="icon_money" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="text" model="box_counter" font_id="2" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 100 0 -1"/>
          </geometry>
          <geometry name="people" model="icon_people" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="text" model="box_counter" font_id="2" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 100 0 -1"/>
          </geometry>
          <geometry name="income" model="icon_time" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="text" model="box_counter" font_id="2" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 100 0 -1"/>
          </geometry>
          <geometry name="building" model="icon_research" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="hotel_button_1" model="box_name" font_id="2" alignment="lc" text_id="hotel_button_1" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 188 0 -1"/>
            <text name="raiting_button_3" model="box_name" font_id="2" alignment="lc" text_id="raiting_button_3" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 188 0 -1"/>
            <text name="income_button_3" model="box_name" font_id="2" alignment="lc" text_id="income_button_3" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 188 0 -1"/>
          </geometry>
        </object>
      </object>
      <object name="slot_2" local="1 0 0 0 1 0 0 0 1 0 36 -1">
        <geometry name="complete_back" model="glow" color="0.5 0.6 1 0.6" local="3.8 0 0 0 0.33 0 0 0 1 0 0 1"/>
        <geometry name="check" model="cup_passed" local="0.8 0 0 0 0.8 0 0 0 1 150 0 -1"/>
        <object name="criteria">
          <geometry name="level" model="cup_passed" local="0.6 0 0 0 0.6 0 0 0 1 -150 0 -1">
            <text name="text" model="box_name" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1.67 0 0 0 1.67 0 0 0 1 250 0 -1"/>
          </geometry>
          <geometry name="route" model="boat" local="0.3 0 0 0 0.3 0 0 0 1 -150 0 -1">
            <text name="text" model="box_name" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="3.33 0 0 0 3.33 0 0 0 1 500 0 -1"/>
          </geometry>
          <geometry name="money" model="icon_money" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="text" model="box_counter" font_id="2" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 100 0 -1"/>
          </geometry>
          <geometry name="people" model="icon_people" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="text" model="box_counter" font_id="2" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 100 0 -1"/>
          </geometry>
          <geometry name="income" model="icon_time" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="text" model="box_counter" font_id="2" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 100 0 -1"/>
          </geometry>
          <geometry name="building" model="icon_research" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="hotel_button_1" model="box_name" font_id="2" alignment="lc" text_id="hotel_button_1" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 188 0 -1"/>
            <text name="raiting_button_3" model="box_name" font_id="2" alignment="lc" text_id="raiting_button_3" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 188 0 -1"/>
            <text name="income_button_3" model="box_name" font_id="2" alignment="lc" text_id="income_button_3" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 188 0 -1"/>
          </geometry>
        </object>
      </object>
      <object name="slot_3" local="1 0 0 0 1 0 0 0 1 0 8 -1">
        <geometry name="complete_back" model="glow" color="0.5 0.6 1 0.6" local="3.8 0 0 0 0.33 0 0 0 1 0 0 1"/>
        <geometry name="check" model="cup_passed" local="0.8 0 0 0 0.8 0 0 0 1 150 0 -1"/>
        <object name="criteria">
          <geometry name="level" model="cup_passed" local="0.6 0 0 0 0.6 0 0 0 1 -150 0 -1">
            <text name="text" model="box_name" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1.67 0 0 0 1.67 0 0 0 1 250 0 -1"/>
          </geometry>
          <geometry name="route" model="boat" local="0.3 0 0 0 0.3 0 0 0 1 -150 0 -1">
            <text name="text" model="box_name" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="3.33 0 0 0 3.33 0 0 0 1 500 0 -1"/>
          </geometry>
          <geometry name="money" model="icon_money" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="text" model="box_counter" font_id="2" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 100 0 -1"/>
          </geometry>
          <geometry name="people" model="icon_people" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="text" model="box_counter" font_id="2" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 100 0 -1"/>
          </geometry>
          <geometry name="income" model="icon_time" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="text" model="box_counter" font_id="2" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 100 0 -1"/>
          </geometry>
          <geometry name="building" model="icon_research" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="hotel_button_1" model="box_name" font_id="2" alignment="lc" text_id="hotel_button_1" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 188 0 -1"/>
            <text name="raiting_button_3" model="box_name" font_id="2" alignment="lc" text_id="raiting_button_3" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 188 0 -1"/>
            <text name="income_button_3" model="box_name" font_id="2" alignment="lc" text_id="income_button_3" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 188 0 -1"/>
          </geometry>
        </object>
      </object>
      <object name="slot_4" local="1 0 0 0 1 0 0 0 1 0 -20 -1">
        <geometry name="complete_back" model="glow" color="0.5 0.6 1 0.6" local="3.8 0 0 0 0.33 0 0 0 1 0 0 1"/>
        <geometry name="check" model="cup_passed" local="0.8 0 0 0 0.8 0 0 0 1 150 0 -1"/>
        <object name="criteria">
          <geometry name="level" model="cup_passed" local="0.6 0 0 0 0.6 0 0 0 1 -150 0 -1">
            <text name="text" model="box_name" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1.67 0 0 0 1.67 0 0 0 1 250 0 -1"/>
          </geometry>
          <geometry name="route" model="boat" local="0.3 0 0 0 0.3 0 0 0 1 -150 0 -1">
            <text name="text" model="box_name" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="3.33 0 0 0 3.33 0 0 0 1 500 0 -1"/>
          </geometry>
          <geometry name="money" model="icon_money" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="text" model="box_counter" font_id="2" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 100 0 -1"/>
          </geometry>
          <geometry name="people" model="icon_people" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="text" model="box_counter" font_id="2" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 100 0 -1"/>
          </geometry>
          <geometry name="income" model="icon_time" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="text" model="box_counter" font_id="2" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 100 0 -1"/>
          </geometry>
          <geometry name="building" model="icon_research" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="hotel_button_1" model="box_name" font_id="2" alignment="lc" text_id="hotel_button_1" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 188 0 -1"/>
            <text name="raiting_button_3" model="box_name" font_id="2" alignment="lc" text_id="raiting_button_3" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 188 0 -1"/>
            <text name="income_button_3" model="box_name" font_id="2" alignment="lc" text_id="income_button_3" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 188 0 -1"/>
          </geometry>
        </object>
      </object>
      <object name="slot_5" local="1 0 0 0 1 0 0 0 1 0 -48 -1">
        <geometry name="complete_back" model="glow" color="0.5 0.6 1 0.6" local="3.8 0 0 0 0.33 0 0 0 1 0 0 1"/>
        <geometry name="check" model="cup_passed" local="0.8 0 0 0 0.8 0 0 0 1 150 0 -1"/>
        <object name="criteria">
          <geometry name="level" model="cup_passed" local="0.6 0 0 0 0.6 0 0 0 1 -150 0 -1">
            <text name="text" model="box_name" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1.67 0 0 0 1.67 0 0 0 1 250 0 -1"/>
          </geometry>
          <geometry name="route" model="boat" local="0.3 0 0 0 0.3 0 0 0 1 -150 0 -1">
            <text name="text" model="box_name" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="3.33 0 0 0 3.33 0 0 0 1 500 0 -1"/>
          </geometry>
          <geometry name="money" model="icon_money" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="text" model="box_counter" font_id="2" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 100 0 -1"/>
          </geometry>
          <geometry name="people" model="icon_people" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="text" model="box_counter" font_id="2" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 100 0 -1"/>
          </geometry>
          <geometry name="income" model="icon_time" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="text" model="box_counter" font_id="2" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 100 0 -1"/>
          </geometry>
          <geometry name="building" model="icon_research" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="hotel_button_1" model="box_name" font_id="2" alignment="lc" text_id="hotel_button_1" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 188 0 -1"/>
            <text name="raiting_button_3" model="box_name" font_id="2" alignment="lc" text_id="raiting_button_3" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 188 0 -1"/>
            <text name="income_button_3" model="box_name" font_id="2" alignment="lc" text_id="income_button_3" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 188 0 -1"/>
          </geometry>
        </object>
      </object>
      <object name="slot_6" local="1 0 0 0 1 0 0 0 1 0 -76 -1">
        <geometry name="complete_back" model="glow" color="0.5 0.6 1 0.6" local="3.8 0 0 0 0.33 0 0 0 1 0 0 1"/>
        <geometry name="check" model="cup_passed" local="0.8 0 0 0 0.8 0 0 0 1 150 0 -1"/>
        <object name="criteria">
          <geometry name="level" model="cup_passed" local="0.6 0 0 0 0.6 0 0 0 1 -150 0 -1">
            <text name="text" model="box_name" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1.67 0 0 0 1.67 0 0 0 1 250 0 -1"/>
          </geometry>
          <geometry name="route" model="boat" local="0.3 0 0 0 0.3 0 0 0 1 -150 0 -1">
            <text name="text" model="box_name" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="3.33 0 0 0 3.33 0 0 0 1 500 0 -1"/>
          </geometry>
          <geometry name="money" model="icon_money" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="text" model="box_counter" font_id="2" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 100 0 -1"/>
          </geometry>
          <geometry name="people" model="icon_people" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="text" model="box_counter" font_id="2" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 100 0 -1"/>
          </geometry>
          <geometry name="income" model="icon_time" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="text" model="box_counter" font_id="2" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 100 0 -1"/>
          </geometry>
          <geometry name="building" model="icon_research" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="hotel_button_1" model="box_name" font_id="2" alignment="lc" text_id="hotel_button_1" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 188 0 -1"/>
            <text name="raiting_button_3" model="box_name" font_id="2" alignment="lc" text_id="raiting_button_3" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 188 0 -1"/>
            <text name="income_button_3" model="box_name" font_id="2" alignment="lc" text_id="income_button_3" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 188 0 -1"/>
          </geometry>
        </object>
      </object>
      <object name="slot_7" local="1 0 0 0 1 0 0 0 1 0 -104 -1">
        <geometry name="complete_back" model="glow" color="0.5 0.6 1 0.6" local="3.8 0 0 0 0.33 0 0 0 1 0 0 1"/>
        <geometry name="check" model="cup_passed" local="0.8 0 0 0 0.8 0 0 0 1 150 0 -1"/>
        <object name="criteria">
          <geometry name="level" model="cup_passed" local="0.6 0 0 0 0.6 0 0 0 1 -150 0 -1">
            <text name="text" model="box_name" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1.67 0 0 0 1.67 0 0 0 1 250 0 -1"/>
          </geometry>
          <geometry name="route" model="boat" local="0.3 0 0 0 0.3 0 0 0 1 -150 0 -1">
            <text name="text" model="box_name" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="3.33 0 0 0 3.33 0 0 0 1 500 0 -1"/>
          </geometry>
          <geometry name="money" model="icon_money" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="text" model="box_counter" font_id="2" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 100 0 -1"/>
          </geometry>
          <geometry name="people" model="icon_people" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="text" model="box_counter" font_id="2" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 100 0 -1"/>
          </geometry>
          <geometry name="income" model="icon_time" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="text" model="box_counter" font_id="2" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 100 0 -1"/>
          </geometry>
          <geometry name="building" model="icon_research" local="0.8 0 0 0 0.8 0 0 0 1 -150 0 -1">
            <text name="hotel_button_1" model="box_name" font_id="2" alignment="lc" text_id="hotel_button_1" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 188 0 -1"/>
            <text name="raiting_button_3" model="box_name" font_id="2" alignment="lc" text_id="raiting_button_3" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 188 0 -1"/>
            <text name="income_button_3" model="box_name" font_id="2" alignment="lc" text_id="income_button_3" color="1 0.17 0.23 0.29" local="1.25 0 0 0 1.25 0 0 0 1 188 0 -1"/>
          </geometry>
        </object>
      </object>
    </object>
  </resource>

  <!-- A location's cups: exactly the one of its best result shows. -->
  <resource name="cup" type="scene_resource">
    <geometry name="passed" model="cup_passed" local="1 0 0 0 1 0 0 0 1 26 18 -1"/>
    <geometry name="bronze" model="cup_bronze" local="1 0 0 0 1 0 0 0 1 26 18 -1"/>
    <geometry name="silver" model="cup_silver" local="1 0 0 0 1 0 0 0 1 26 18 -1"/>
    <geometry name="gold" model="cup_gold" local="1 0 0 0 1 0 0 0 1 26 18 -1"/>
  </resource>

  <!-- The glow of a location not yet passed. -->
  <resource name="level_sfx" type="scene_resource">
    <geometry name="glow" model="glow" motion="pulse" local="1 0 0 0 1 0 0 0 1 0 0 1">
      <add_motion name="level_sfx" first="0" last="20" length="1.2" loop="1"/>
    </geometry>
  </resource>

  <!-- The price of a route, over its buy button. -->
  <resource name="route_bubble" type="scene_resource">
    <geometry name="window" model="panel_popup" local="1 0 0 0 1 0 0 0 1 0 110 -20">
      <text name="title" model="box_name" font_id="1" alignment="cc" text_id="route_price" color="1 1 1 1"
            local="1 0 0 0 1 0 0 0 1 0 72 -1"/>
      <geometry name="icon" model="icon_money" local="1 0 0 0 1 0 0 0 1 -60 0 -1"/>
      <text name="money" model="box_counter" font_id="29" alignment="lc" text="0" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 20 0 -1"/>
      <text name="no_money" model="box_name" font_id="2" alignment="cc" text_id="not_enough_money"
            color="1 0.62 0.09 0.07" local="1 0 0 0 1 0 0 0 1 0 -50 -1"/>
    </geometry>
  </resource>

  <!-- The research lab. Every child of "back" named after a research with a "hint" is a research button
       with its price ("cost") and its bought sign ("done"); the info pages beside them are built from the
       four "*_info" objects. -->
  <resource name="research_lab" type="scene_resource">
    <!-- The lab is a room of its own, entered through the fade: the island scene stands behind its panel,
         dimmed, where the screen would otherwise stay black. -->
    <geometry name="room" model="background" color="1 0.55 0.6 0.68" local="1 0 0 0 1 0 0 0 1 512 384 -15"/>
    <geometry name="shade" model="shade_quad" motion="shade" local="1 0 0 0 1 0 0 0 1 512 384 -10" color="0 0 0 0">
      <add_motion name="appear" first="0" last="10" length="0.2"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
    </geometry>
    <geometry name="back" model="panel_lab" motion="pop_centre" local="1 0 0 0 1 0 0 0 1 512 384 -20">
      <add_motion name="appear" first="0" last="10" length="0.25"/>
      <add_motion name="main" first="10" last="20" length="0.5"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
      <text name="title" model="box_title" font_id="1" alignment="cc" text_id="research_title" local="1 0 0 0 1 0 0 0 1 0 291 -1"/>
      <geometry name="rp_icon" model="icon_research" local="1 0 0 0 1 0 0 0 1 -400 200 -1"/>
      <text name="rp" model="box_counter" font_id="0" alignment="lc" text="0" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 -318 200 -1"/>
      <button name="route_1" model="button_research" hint="bonus" local="1 0 0 0 1 0 0 0 1 -330 120 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="route_1" local="1 0 0 0 1 0 0 0 1 0 6 -1"/>
        <!-- The price in research points, the points' flask before it; both go once it is bought. -->
        <text name="cost" model="box_counter" font_id="2" alignment="lc" text="0" local="1 0 0 0 1 0 0 0 1 58 -18 -1">
          <geometry name="icon" model="icon_research" local="0.55 0 0 0 0.55 0 0 0 1 -72 0 0"/>
        </text>
        <geometry name="done" model="cup_passed" visible="0" local="1 0 0 0 1 0 0 0 1 74 0 -1"/>
        <!-- While locked: the research to buy first, in place of the price. -->
        <text name="needs" model="box_button" font_id="2" alignment="cc" text="" visible="0" color="1 1 1 1"
              local="1 0 0 0 1 0 0 0 1 0 -18 -1"/>
      </button>
      <button name="str_1" model="button_research" hint="bonus" local="1 0 0 0 1 0 0 0 1 -110 120 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="str_1" local="1 0 0 0 1 0 0 0 1 0 6 -1"/>
        <!-- The price in research points, the points' flask before it; both go once it is bought. -->
        <text name="cost" model="box_counter" font_id="2" alignment="lc" text="0" local="1 0 0 0 1 0 0 0 1 58 -18 -1">
          <geometry name="icon" model="icon_research" local="0.55 0 0 0 0.55 0 0 0 1 -72 0 0"/>
        </text>
        <geometry name="done" model="cup_passed" visible="0" local="1 0 0 0 1 0 0 0 1 74 0 -1"/>
        <!-- While locked: the research to buy first, in place of the price. -->
        <text name="needs" model="box_button" font_id="2" alignment="cc" text="" visible="0" color="1 1 1 1"
              local="1 0 0 0 1 0 0 0 1 0 -18 -1"/>
      </button>
      <button name="tour_1" model="button_research" hint="bonus" local="1 0 0 0 1 0 0 0 1 110 120 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="tour_1" local="1 0 0 0 1 0 0 0 1 0 6 -1"/>
        <!-- The price in research points, the points' flask before it; both go once it is bought. -->
        <text name="cost" model="box_counter" font_id="2" alignment="lc" text="0" local="1 0 0 0 1 0 0 0 1 58 -18 -1">
          <geometry name="icon" model="icon_research" local="0.55 0 0 0 0.55 0 0 0 1 -72 0 0"/>
        </text>
        <geometry name="done" model="cup_passed" visible="0" local="1 0 0 0 1 0 0 0 1 74 0 -1"/>
        <!-- While locked: the research to buy first, in place of the price. -->
        <text name="needs" model="box_button" font_id="2" alignment="cc" text="" visible="0" color="1 1 1 1"
              local="1 0 0 0 1 0 0 0 1 0 -18 -1"/>
      </button>
      <button name="hotel_button_0#1" model="button_research" hint="hotel" local="1 0 0 0 1 0 0 0 1 330 120 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="hotel_button_0#1" local="1 0 0 0 1 0 0 0 1 0 6 -1"/>
        <!-- The price in research points, the points' flask before it; both go once it is bought. -->
        <text name="cost" model="box_counter" font_id="2" alignment="lc" text="0" local="1 0 0 0 1 0 0 0 1 58 -18 -1">
          <geometry name="icon" model="icon_research" local="0.55 0 0 0 0.55 0 0 0 1 -72 0 0"/>
        </text>
        <geometry name="done" model="cup_passed" visible="0" local="1 0 0 0 1 0 0 0 1 74 0 -1"/>
        <!-- While locked: the research to buy first, in place of the price. -->
        <text name="needs" model="box_button" font_id="2" alignment="cc" text="" visible="0" color="1 1 1 1"
              local="1 0 0 0 1 0 0 0 1 0 -18 -1"/>
      </button>
      <button name="hotel_button_1" model="button_research" hint="hotel" local="1 0 0 0 1 0 0 0 1 -110 30 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="hotel_button_1" local="1 0 0 0 1 0 0 0 1 0 6 -1"/>
        <!-- The price in research points, the points' flask before it; both go once it is bought. -->
        <text name="cost" model="box_counter" font_id="2" alignment="lc" text="0" local="1 0 0 0 1 0 0 0 1 58 -18 -1">
          <geometry name="icon" model="icon_research" local="0.55 0 0 0 0.55 0 0 0 1 -72 0 0"/>
        </text>
        <geometry name="done" model="cup_passed" visible="0" local="1 0 0 0 1 0 0 0 1 74 0 -1"/>
        <!-- While locked: the research to buy first, in place of the price. -->
        <text name="needs" model="box_button" font_id="2" alignment="cc" text="" visible="0" color="1 1 1 1"
              local="1 0 0 0 1 0 0 0 1 0 -18 -1"/>
      </button>
      <button name="raiting_button_3" model="button_research" hint="raiting" local="1 0 0 0 1 0 0 0 1 110 30 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="raiting_button_3" local="1 0 0 0 1 0 0 0 1 0 6 -1"/>
        <!-- The price in research points, the points' flask before it; both go once it is bought. -->
        <text name="cost" model="box_counter" font_id="2" alignment="lc" text="0" local="1 0 0 0 1 0 0 0 1 58 -18 -1">
          <geometry name="icon" model="icon_research" local="0.55 0 0 0 0.55 0 0 0 1 -72 0 0"/>
        </text>
        <geometry name="done" model="cup_passed" visible="0" local="1 0 0 0 1 0 0 0 1 74 0 -1"/>
        <!-- While locked: the research to buy first, in place of the price. -->
        <text name="needs" model="box_button" font_id="2" alignment="cc" text="" visible="0" color="1 1 1 1"
              local="1 0 0 0 1 0 0 0 1 0 -18 -1"/>
      </button>
      <geometry name="research_progress" model="icon_research_big" motion="pulse" visible="0" local="1 0 0 0 1 0 0 0 1 -330 -150 -1">
        <add_motion name="working" first="0" last="20" length="1" loop="1"/>
        <!-- Fills up as the running research goes (the lab holds its "income" animation there), after the
             time left. -->
        <geometry name="gauge" model="gauge" local="1 0 0 0 1 0 0 0 1 350 -20 0"/>
      </geometry>
      <text name="name" model="box_name" font_id="0" alignment="lc" text="" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 -150 -130 -1"/>
      <text name="left" model="box_counter" font_id="2" alignment="lc" text_id="research_left" visible="0"
            color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -220 -170 -1"/>
      <text name="time" model="box_counter" font_id="0" alignment="lc" text="" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 -90 -170 -1"/>
      <button name="back" model="button" local="1 0 0 0 1 0 0 0 1 0 -262 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_back_to_map" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
    </geometry>
    <button name="buy" model="button" visible="0" local="1 0 0 0 1 0 0 0 1 812 122 -22">
      <text name="label" model="box_button" font_id="0" alignment="cc" text_id="research_finish_now" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
    </button>
    <object name="pictures" local="1 0 0 0 1 0 0 0 1 512 384 -20">
      <geometry name="route_1" model="icon_research_big" visible="0" local="1 0 0 0 1 0 0 0 1 -330 -150 -2"/>
      <geometry name="str_1" model="icon_research_big" visible="0" local="1 0 0 0 1 0 0 0 1 -330 -150 -2"/>
      <geometry name="tour_1" model="icon_research_big" visible="0" local="1 0 0 0 1 0 0 0 1 -330 -150 -2"/>
      <geometry name="hotel_button_0#1" model="icon_people" visible="0" local="1 0 0 0 1 0 0 0 1 -330 -150 -2"/>
      <geometry name="hotel_button_1" model="icon_people" visible="0" local="1 0 0 0 1 0 0 0 1 -330 -150 -2"/>
      <geometry name="raiting_button_3" model="icon_people" visible="0" local="1 0 0 0 1 0 0 0 1 -330 -150 -2"/>
    </object>
    <geometry name="bonus_info" model="panel_popup" visible="0" local="1 0 0 0 1 0 0 0 1 762 250 -30">
      <text name="name" model="box_name" font_id="1" alignment="cc" text="" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 0 72 -1"/>
      <text name="desc" model="box_name" font_id="2" alignment="cc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 30 -1"/>
      <text name="text_time" model="box_counter" font_id="2" alignment="rc" text_id="research_time" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -70 -10 -1"/>
      <text name="time" model="box_counter" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 70 -10 -1"/>
      <text name="text_cost" model="box_counter" font_id="2" alignment="rc" text_id="research_cost" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -70 -40 -1"/>
      <geometry name="cost_icon" model="icon_research" local="0.55 0 0 0 0.55 0 0 0 1 20 -40 -1"/>
      <text name="cost" model="box_counter" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 92 -40 -1"/>
      <text name="research_process" model="box_name" font_id="2" alignment="cc" text_id="research_running" color="1 0.1 0.4 0.18" local="1 0 0 0 1 0 0 0 1 0 -64 -1"/>
      <text name="another_research" model="box_name" font_id="2" alignment="cc" text_id="research_another" color="1 0.62 0.09 0.07" local="1 0 0 0 1 0 0 0 1 0 -64 -1"/>
    </geometry>
    <!-- The pages of the timed researches: the description, two lines at most, below the title band; while a
         research runs its state stands where the time stood. -->
    <geometry name="hotel_info" model="panel_popup" visible="0" local="1 0 0 0 1 0 0 0 1 762 250 -30">
      <text name="name" model="box_name" font_id="1" alignment="cc" text="" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 0 72 -1"/>
      <text name="desc" model="box_name" font_id="2" alignment="cc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 28 -1"/>
      <geometry name="income_icon" model="icon_money" local="1 0 0 0 1 0 0 0 1 -110 -6 -1"/>
      <text name="income" model="box_counter" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -30 -6 -1"/>
      <geometry name="tourists_icon" model="icon_people" local="1 0 0 0 1 0 0 0 1 30 -6 -1"/>
      <text name="tourists" model="box_counter" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 110 -6 -1"/>
      <text name="text_time" model="box_counter" font_id="2" alignment="rc" text_id="research_time" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -70 -36 -1"/>
      <text name="time" model="box_counter" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 70 -36 -1"/>
      <text name="text_cost" model="box_counter" font_id="2" alignment="rc" text_id="research_cost" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -70 -62 -1"/>
      <geometry name="cost_icon" model="icon_research" local="0.55 0 0 0 0.55 0 0 0 1 20 -62 -1"/>
      <text name="cost" model="box_counter" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 92 -62 -1"/>
      <text name="research_process" model="box_name" font_id="2" alignment="cc" text_id="research_running" color="1 0.1 0.4 0.18" local="1 0 0 0 1 0 0 0 1 0 -36 -1"/>
      <text name="another_research" model="box_name" font_id="2" alignment="cc" text_id="research_another" color="1 0.62 0.09 0.07" local="1 0 0 0 1 0 0 0 1 0 -36 -1"/>
    </geometry>
    <geometry name="income_info" model="panel_popup" visible="0" local="1 0 0 0 1 0 0 0 1 762 250 -30">
      <text name="name" model="box_name" font_id="1" alignment="cc" text="" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 0 72 -1"/>
      <text name="desc" model="box_name" font_id="2" alignment="cc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 28 -1"/>
      <geometry name="income_icon" model="icon_money" local="1 0 0 0 1 0 0 0 1 -40 -6 -1"/>
      <text name="income" model="box_counter" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 40 -6 -1"/>
      <text name="text_time" model="box_counter" font_id="2" alignment="rc" text_id="research_time" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -70 -36 -1"/>
      <text name="time" model="box_counter" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 70 -36 -1"/>
      <text name="text_cost" model="box_counter" font_id="2" alignment="rc" text_id="research_cost" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -70 -62 -1"/>
      <geometry name="cost_icon" model="icon_research" local="0.55 0 0 0 0.55 0 0 0 1 20 -62 -1"/>
      <text name="cost" model="box_counter" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 92 -62 -1"/>
      <text name="research_process" model="box_name" font_id="2" alignment="cc" text_id="research_running" color="1 0.1 0.4 0.18" local="1 0 0 0 1 0 0 0 1 0 -36 -1"/>
      <text name="another_research" model="box_name" font_id="2" alignment="cc" text_id="research_another" color="1 0.62 0.09 0.07" local="1 0 0 0 1 0 0 0 1 0 -36 -1"/>
    </geometry>
    <geometry name="raiting_info" model="panel_popup" visible="0" local="1 0 0 0 1 0 0 0 1 762 250 -30">
      <text name="name" model="box_name" font_id="1" alignment="cc" text="" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 0 72 -1"/>
      <text name="desc" model="box_name" font_id="2" alignment="cc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 28 -1"/>
      <geometry name="bag_icon" model="icon_people" local="1 0 0 0 1 0 0 0 1 -40 -6 -1"/>
      <text name="bag" model="box_counter" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 40 -6 -1"/>
      <text name="text_time" model="box_counter" font_id="2" alignment="rc" text_id="research_time" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -70 -36 -1"/>
      <text name="time" model="box_counter" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 70 -36 -1"/>
      <text name="text_cost" model="box_counter" font_id="2" alignment="rc" text_id="research_cost" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -70 -62 -1"/>
      <geometry name="cost_icon" model="icon_research" local="0.55 0 0 0 0.55 0 0 0 1 20 -62 -1"/>
      <text name="cost" model="box_counter" font_id="2" alignment="lc" text="" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 92 -62 -1"/>
      <text name="research_process" model="box_name" font_id="2" alignment="cc" text_id="research_running" color="1 0.1 0.4 0.18" local="1 0 0 0 1 0 0 0 1 0 -36 -1"/>
      <text name="another_research" model="box_name" font_id="2" alignment="cc" text_id="research_another" color="1 0.62 0.09 0.07" local="1 0 0 0 1 0 0 0 1 0 -36 -1"/>
    </geometry>
  </resource>

  <!-- The price of finishing the running research at once, over the lab's "buy" button. -->
  <resource name="research_buy_bubble" type="scene_resource">
    <geometry name="research" model="panel_popup" local="1 0 0 0 1 0 0 0 1 0 120 -20">
      <text name="title" model="box_name" font_id="1" alignment="cc" text_id="research_finish_now" color="1 1 1 1"
            local="1 0 0 0 1 0 0 0 1 0 72 -1"/>
      <geometry name="time_icon" model="icon_time" local="1 0 0 0 1 0 0 0 1 -60 24 -1"/>
      <text name="time" model="box_counter" font_id="0" alignment="lc" text="" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 20 24 -1"/>
      <geometry name="money_icon" model="icon_research" local="1 0 0 0 1 0 0 0 1 -60 -16 -1"/>
      <!-- A route is finished with the wealth the map sells it for: its sign in place of the flask. -->
      <geometry name="wealth_icon" model="icon_money" visible="0" local="1 0 0 0 1 0 0 0 1 -60 -16 -1"/>
      <text name="money" model="box_counter" font_id="29" alignment="lc" text="0" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 20 -16 -1"/>
      <text name="no_money" model="box_name" font_id="2" alignment="cc" text=""
            color="1 0.62 0.09 0.07" local="1 0 0 0 1 0 0 0 1 0 -56 -1"/>
    </geometry>
  </resource>

  <!-- The sparkle of a research button when it is bought. -->
  <resource name="research_sfx" type="scene_resource">
    <geometry name="sparkle" model="glow" motion="fade" color="0 1 1 1" local="1 0 0 0 1 0 0 0 1 0 0 -2">
      <add_motion name="research_buy" first="0" last="30" length="0.8"/>
    </geometry>
  </resource>

  <!-- Too few research points: a greyed sign on a small (bonus) or a large button. -->
  <resource name="no_stars" type="scene_resource">
    <geometry name="sign" model="icon_research" color="0.8 0.6 0.6 0.6" local="0.7 0 0 0 0.7 0 0 0 1 72 -14 -2"/>
  </resource>
  <resource name="no_stars_big" type="scene_resource">
    <geometry name="sign" model="icon_research" color="0.8 0.6 0.6 0.6" local="0.7 0 0 0 0.7 0 0 0 1 72 -14 -2"/>
  </resource>

  <!-- A research that can be bought now glows around its whole button, pulsing while the lab works. -->
  <resource name="research_available_sfx" type="scene_resource">
    <geometry name="glow" model="glow" motion="pulse" local="2.2 0 0 0 0.9 0 0 0 1 0 0 1">
      <add_motion name="working" first="0" last="20" length="1.2" loop="1"/>
    </geometry>
  </resource>
  <resource name="research_available_big_sfx" type="scene_resource">
    <geometry name="glow" model="glow" motion="pulse" local="2.2 0 0 0 0.9 0 0 0 1 0 0 1">
      <add_motion name="working" first="0" last="20" length="1.2" loop="1"/>
    </geometry>
  </resource>

  <!-- The results of a completed level, revealed line by line ("show_1" to "show_5", or "show_all" at a
       click). The numbers stand at the window's top level: the window moves each under its line. -->
  <resource name="level_done" type="scene_resource">
    <geometry name="shade" model="shade_quad" motion="shade" local="1 0 0 0 1 0 0 0 1 512 384 -10" color="0 0 0 0">
      <add_motion name="appear" first="0" last="10" length="0.2"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
    </geometry>
    <geometry name="window_results" model="panel_results" motion="pop_centre" local="1 0 0 0 1 0 0 0 1 512 384 -20">
      <add_motion name="appear" first="0" last="10" length="0.25"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
      <text name="title" model="box_title" font_id="1" alignment="cc" text_id="results_title" local="1 0 0 0 1 0 0 0 1 0 218 -1"/>
      <!-- The medal won, named under it. -->
      <geometry name="gold" model="medal" local="1 0 0 0 1 0 0 0 1 0 146 -1">
        <text name="medal_name" model="box_title" font_id="1" alignment="cc" text_id="results_medal_gold" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 -58 -1"/>
      </geometry>
      <geometry name="silver" model="medal_silver" visible="0" local="1 0 0 0 1 0 0 0 1 0 146 -1">
        <text name="medal_name" model="box_title" font_id="1" alignment="cc" text_id="results_medal_silver" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 -58 -1"/>
      </geometry>
      <geometry name="bronze" model="medal_bronze" visible="0" local="1 0 0 0 1 0 0 0 1 0 146 -1">
        <text name="medal_name" model="box_title" font_id="1" alignment="cc" text_id="results_medal_bronze" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 -58 -1"/>
      </geometry>
      <geometry name="done" model="medal_done" visible="0" local="1 0 0 0 1 0 0 0 1 0 146 -1">
        <text name="medal_name" model="box_title" font_id="1" alignment="cc" text_id="results_medal_none" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 -58 -1"/>
      </geometry>
      <object name="line_1" motion="fade" local="1 0 0 0 1 0 0 0 1 0 60 -1">
        <add_motion name="start" first="0" last="0" length="0.01"/>
        <add_motion name="show_1" first="0" last="10" length="0.4"/>
        <add_motion name="show_all" first="10" last="10" length="0.01"/>
        <text name="label" model="box_label" font_id="0" alignment="lc" text_id="results_income" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -80 0 -1"/>
      </object>
      <object name="line_2" motion="fade" local="1 0 0 0 1 0 0 0 1 0 22 -1">
        <add_motion name="start" first="0" last="0" length="0.01"/>
        <add_motion name="show_2" first="0" last="10" length="0.4"/>
        <add_motion name="show_all" first="10" last="10" length="0.01"/>
        <text name="label" model="box_label" font_id="0" alignment="lc" text_id="results_medal_bonus" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -80 0 -1"/>
      </object>
      <object name="line_3" motion="fade" local="1 0 0 0 1 0 0 0 1 0 -16 -1">
        <add_motion name="start" first="0" last="0" length="0.01"/>
        <add_motion name="show_3" first="0" last="10" length="0.4"/>
        <add_motion name="show_all" first="10" last="10" length="0.01"/>
        <text name="label" model="box_label" font_id="0" alignment="lc" text_id="results_research" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -80 0 -1"/>
      </object>
      <object name="line_4" motion="fade" local="1 0 0 0 1 0 0 0 1 0 -54 -1">
        <add_motion name="start" first="0" last="0" length="0.01"/>
        <add_motion name="show_4" first="0" last="10" length="0.4"/>
        <add_motion name="show_all" first="10" last="10" length="0.01"/>
        <text name="label" model="box_label" font_id="0" alignment="lc" text_id="results_time" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -80 0 -1"/>
      </object>
      <object name="line_5" motion="fade" local="1 0 0 0 1 0 0 0 1 0 -100 -1">
        <add_motion name="start" first="0" last="0" length="0.01"/>
        <add_motion name="show_5" first="0" last="10" length="0.4"/>
        <add_motion name="show_all" first="10" last="10" length="0.01"/>
        <text name="label" model="box_label" font_id="0" alignment="lc" text_id="results_total" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -80 0 -1"/>
      </object>
      <button name="ok" model="button" local="1 0 0 0 1 0 0 0 1 0 -190 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_ok" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
    </geometry>
    <text name="money" model="box_counter" font_id="0" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 662 444 -23"/>
    <text name="bonus" model="box_counter" font_id="0" alignment="lc" text="+0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 662 406 -23"/>
    <text name="rp" model="box_counter" font_id="0" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 662 368 -23"/>
    <text name="time" model="box_counter" font_id="0" alignment="lc" text="00:00" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 662 330 -23"/>
    <text name="money_sum" model="box_counter" font_id="1" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 612 284 -23"/>
    <text name="rp_sum" model="box_counter" font_id="1" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 712 284 -23"/>
  </resource>
</scenes>
