<?xml version="1.0" encoding="UTF-8"?>
<!-- The level's goals. "window_goals": the window a level opens at its start over the island, and again from
     the panel's "goals" button or a task row: the island's name, its tasks with their counts, the medal times
     with what each result pays, and the "ok" that closes it and lets the objects fall into place.
     "goals": one task row of the panel (under "goal_1".."goal_3" of "interface"): the task's icon and short
     name, its count so far of its need, and a tick once done; a click on it opens the goals window.
     A task's icon is the child of "goal_icon" (window) or of the row (panel) named like the icon the level
     script gives the task ("income", "raiting", "tourists", "help"); the others hide. -->
<scenes>
  <resource name="window_goals" type="scene_resource">
    <geometry name="window_goal" model="panel_results" motion="pop_centre_top" local="1 0 0 0 1 0 0 0 1 512 384 -40">
      <add_motion name="appear" first="0" last="10" length="0.25"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
      <!-- The title becomes the running island's name. -->
      <text name="title" model="box_title" font_id="1" alignment="cc" text_id="goals_title" local="1 0 0 0 1 0 0 0 1 0 214 -1"/>
      <text name="intro" model="box_title" font_id="0" alignment="cc" text_id="goals_intro" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 167 -1"/>
      <object name="task_1" local="1 0 0 0 1 0 0 0 1 0 130 -1">
        <object name="goal_icon">
          <geometry name="goal_back" model="selection" local="1.38 0 0 0 1.3 0 0 0 1 0 0 0"/>
          <geometry name="goal_done_back" model="selection" visible="0" color="1 0.65 1 0.6" local="1.38 0 0 0 1.3 0 0 0 1 0 0 0"/>
          <geometry name="goal_done_check" model="cup_passed" visible="0" local="1 0 0 0 1 0 0 0 1 238 0 -1"/>
          <text name="cur" model="box_counter" font_id="1" alignment="rc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 75 0 -1"/>
          <text name="slash" model="box_counter" font_id="1" alignment="cc" text="/" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 145 0 -1"/>
          <text name="need" model="box_counter" font_id="1" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 215 0 -1"/>
          <text name="long_cur" model="box_counter" font_id="0" alignment="rc" text="0" visible="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 75 0 -1"/>
          <text name="long_slash" model="box_counter" font_id="0" alignment="cc" text="/" visible="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 145 0 -1"/>
          <text name="long_need" model="box_counter" font_id="0" alignment="lc" text="0" visible="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 215 0 -1"/>
          <object name="income" visible="0">
            <geometry name="icon" model="bld_income_1x1" local="1 0 0 0 1 0 0 0 1 -226 0 -1"/>
            <text name="name" model="box_name" font_id="0" alignment="lc" text_id="task_income" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -70 10 -1"/>
          </object>
          <object name="raiting" visible="0">
            <geometry name="icon" model="bld_rating_1x1" local="1 0 0 0 1 0 0 0 1 -226 0 -1"/>
            <text name="name" model="box_name" font_id="0" alignment="lc" text_id="task_raiting" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -70 10 -1"/>
          </object>
          <object name="tourists" visible="0">
            <geometry name="icon" model="icon_people" local="1 0 0 0 1 0 0 0 1 -226 0 -1"/>
            <text name="name" model="box_name" font_id="0" alignment="lc" text_id="task_tourists" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -70 10 -1"/>
          </object>
          <object name="help" visible="0">
            <geometry name="icon" model="bld_help_1x1" local="1 0 0 0 1 0 0 0 1 -226 0 -1"/>
            <text name="name" model="box_name" font_id="0" alignment="lc" text_id="task_help" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -70 10 -1"/>
          </object>
        </object>
        <text name="goal" model="box_title" font_id="2" alignment="lc" color="1 0.25 0.32 0.4" local="1 0 0 0 1 0 0 0 1 20 -11 -2"/>
      </object>
      <object name="task_2" local="1 0 0 0 1 0 0 0 1 0 78 -1">
        <object name="goal_icon">
          <geometry name="goal_back" model="selection" local="1.38 0 0 0 1.3 0 0 0 1 0 0 0"/>
          <geometry name="goal_done_back" model="selection" visible="0" color="1 0.65 1 0.6" local="1.38 0 0 0 1.3 0 0 0 1 0 0 0"/>
          <geometry name="goal_done_check" model="cup_passed" visible="0" local="1 0 0 0 1 0 0 0 1 238 0 -1"/>
          <text name="cur" model="box_counter" font_id="1" alignment="rc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 75 0 -1"/>
          <text name="slash" model="box_counter" font_id="1" alignment="cc" text="/" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 145 0 -1"/>
          <text name="need" model="box_counter" font_id="1" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 215 0 -1"/>
          <text name="long_cur" model="box_counter" font_id="0" alignment="rc" text="0" visible="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 75 0 -1"/>
          <text name="long_slash" model="box_counter" font_id="0" alignment="cc" text="/" visible="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 145 0 -1"/>
          <text name="long_need" model="box_counter" font_id="0" alignment="lc" text="0" visible="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 215 0 -1"/>
          <object name="income" visible="0">
            <geometry name="icon" model="bld_income_1x1" local="1 0 0 0 1 0 0 0 1 -226 0 -1"/>
            <text name="name" model="box_name" font_id="0" alignment="lc" text_id="task_income" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -70 10 -1"/>
          </object>
          <object name="raiting" visible="0">
            <geometry name="icon" model="bld_rating_1x1" local="1 0 0 0 1 0 0 0 1 -226 0 -1"/>
            <text name="name" model="box_name" font_id="0" alignment="lc" text_id="task_raiting" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -70 10 -1"/>
          </object>
          <object name="tourists" visible="0">
            <geometry name="icon" model="icon_people" local="1 0 0 0 1 0 0 0 1 -226 0 -1"/>
            <text name="name" model="box_name" font_id="0" alignment="lc" text_id="task_tourists" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -70 10 -1"/>
          </object>
          <object name="help" visible="0">
            <geometry name="icon" model="bld_help_1x1" local="1 0 0 0 1 0 0 0 1 -226 0 -1"/>
            <text name="name" model="box_name" font_id="0" alignment="lc" text_id="task_help" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -70 10 -1"/>
          </object>
        </object>
        <text name="goal" model="box_title" font_id="2" alignment="lc" color="1 0.25 0.32 0.4" local="1 0 0 0 1 0 0 0 1 20 -11 -2"/>
      </object>
      <object name="task_3" local="1 0 0 0 1 0 0 0 1 0 26 -1">
        <object name="goal_icon">
          <geometry name="goal_back" model="selection" local="1.38 0 0 0 1.3 0 0 0 1 0 0 0"/>
          <geometry name="goal_done_back" model="selection" visible="0" color="1 0.65 1 0.6" local="1.38 0 0 0 1.3 0 0 0 1 0 0 0"/>
          <geometry name="goal_done_check" model="cup_passed" visible="0" local="1 0 0 0 1 0 0 0 1 238 0 -1"/>
          <text name="cur" model="box_counter" font_id="1" alignment="rc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 75 0 -1"/>
          <text name="slash" model="box_counter" font_id="1" alignment="cc" text="/" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 145 0 -1"/>
          <text name="need" model="box_counter" font_id="1" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 215 0 -1"/>
          <text name="long_cur" model="box_counter" font_id="0" alignment="rc" text="0" visible="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 75 0 -1"/>
          <text name="long_slash" model="box_counter" font_id="0" alignment="cc" text="/" visible="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 145 0 -1"/>
          <text name="long_need" model="box_counter" font_id="0" alignment="lc" text="0" visible="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 215 0 -1"/>
          <object name="income" visible="0">
            <geometry name="icon" model="bld_income_1x1" local="1 0 0 0 1 0 0 0 1 -226 0 -1"/>
            <text name="name" model="box_name" font_id="0" alignment="lc" text_id="task_income" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -70 10 -1"/>
          </object>
          <object name="raiting" visible="0">
            <geometry name="icon" model="bld_rating_1x1" local="1 0 0 0 1 0 0 0 1 -226 0 -1"/>
            <text name="name" model="box_name" font_id="0" alignment="lc" text_id="task_raiting" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -70 10 -1"/>
          </object>
          <object name="tourists" visible="0">
            <geometry name="icon" model="icon_people" local="1 0 0 0 1 0 0 0 1 -226 0 -1"/>
            <text name="name" model="box_name" font_id="0" alignment="lc" text_id="task_tourists" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -70 10 -1"/>
          </object>
          <object name="help" visible="0">
            <geometry name="icon" model="bld_help_1x1" local="1 0 0 0 1 0 0 0 1 -226 0 -1"/>
            <text name="name" model="box_name" font_id="0" alignment="lc" text_id="task_help" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -70 10 -1"/>
          </object>
        </object>
        <text name="goal" model="box_title" font_id="2" alignment="lc" color="1 0.25 0.32 0.4" local="1 0 0 0 1 0 0 0 1 20 -11 -2"/>
      </object>
      <text name="counts" model="box_title" font_id="2" alignment="cc" text_id="goals_counts" color="1 0.25 0.32 0.4" local="1 0 0 0 1 0 0 0 1 0 -10 -1"/>
      <!-- The medals: the play time each asks, what the island pays every 30 s after each result and the
           research points it brings; finishing later still completes the island. -->
      <text name="medals" model="box_title" font_id="0" alignment="cc" text_id="goals_medals" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 -34 -1"/>
      <text name="head_time" model="box_counter" font_id="2" alignment="cc" text_id="goals_head_time" color="1 0.25 0.32 0.4" local="1 0 0 0 1 0 0 0 1 -40 -56 -1"/>
      <text name="head_money" model="box_counter" font_id="2" alignment="cc" text_id="goals_head_money" color="1 0.25 0.32 0.4" local="1 0 0 0 1 0 0 0 1 56 -56 -1"/>
      <text name="head_rp" model="box_counter" font_id="2" alignment="cc" text_id="goals_head_rp" color="1 0.25 0.32 0.4" local="1 0 0 0 1 0 0 0 1 174 -56 -1"/>
      <geometry name="gold_cup" model="cup_gold" local="0.8 0 0 0 0.8 0 0 0 1 -222 -78 -1"/>
      <text name="gold_name" model="box_counter" font_id="0" alignment="lc" text_id="medal_gold" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -140 -78 -1"/>
      <text name="gold_time" model="box_counter" font_id="0" alignment="cc" text="00:00" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -40 -78 -1"/>
      <geometry name="gold_money_icon" model="icon_money" local="0.6 0 0 0 0.6 0 0 0 1 22 -78 -1"/>
      <text name="gold_money" model="box_counter" font_id="0" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 96 -78 -1"/>
      <geometry name="gold_rp_icon" model="icon_research" local="0.6 0 0 0 0.6 0 0 0 1 140 -78 -1"/>
      <text name="gold_rp" model="box_counter" font_id="0" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 214 -78 -1"/>
      <geometry name="silver_cup" model="cup_silver" local="0.8 0 0 0 0.8 0 0 0 1 -222 -100 -1"/>
      <text name="silver_name" model="box_counter" font_id="0" alignment="lc" text_id="medal_silver" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -140 -100 -1"/>
      <text name="silver_time" model="box_counter" font_id="0" alignment="cc" text="00:00" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -40 -100 -1"/>
      <geometry name="silver_money_icon" model="icon_money" local="0.6 0 0 0 0.6 0 0 0 1 22 -100 -1"/>
      <text name="silver_money" model="box_counter" font_id="0" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 96 -100 -1"/>
      <geometry name="silver_rp_icon" model="icon_research" local="0.6 0 0 0 0.6 0 0 0 1 140 -100 -1"/>
      <text name="silver_rp" model="box_counter" font_id="0" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 214 -100 -1"/>
      <geometry name="bronze_cup" model="cup_bronze" local="0.8 0 0 0 0.8 0 0 0 1 -222 -122 -1"/>
      <text name="bronze_name" model="box_counter" font_id="0" alignment="lc" text_id="medal_bronze" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -140 -122 -1"/>
      <text name="bronze_time" model="box_counter" font_id="0" alignment="cc" text="00:00" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -40 -122 -1"/>
      <geometry name="bronze_money_icon" model="icon_money" local="0.6 0 0 0 0.6 0 0 0 1 22 -122 -1"/>
      <text name="bronze_money" model="box_counter" font_id="0" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 96 -122 -1"/>
      <geometry name="bronze_rp_icon" model="icon_research" local="0.6 0 0 0 0.6 0 0 0 1 140 -122 -1"/>
      <text name="bronze_rp" model="box_counter" font_id="0" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 214 -122 -1"/>
      <geometry name="common_cup" model="cup_passed" local="0.8 0 0 0 0.8 0 0 0 1 -222 -144 -1"/>
      <text name="common_name" model="box_counter" font_id="0" alignment="lc" text_id="medal_none" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -140 -144 -1"/>
      <text name="common_time" model="box_counter" font_id="0" alignment="cc" text_id="goals_time_later" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -40 -144 -1"/>
      <geometry name="common_money_icon" model="icon_money" local="0.6 0 0 0 0.6 0 0 0 1 22 -144 -1"/>
      <text name="common_money" model="box_counter" font_id="0" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 96 -144 -1"/>
      <geometry name="common_rp_icon" model="icon_research" local="0.6 0 0 0 0.6 0 0 0 1 140 -144 -1"/>
      <text name="common_rp" model="box_counter" font_id="0" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 214 -144 -1"/>
      <button name="ok" model="button" local="1 0 0 0 1 0 0 0 1 0 -202 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_ok" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
    </geometry>
  </resource>

  <resource name="goals" type="scene_resource">
    <!-- A light face: the row's texts are dark. -->
    <button name="goal_back" model="button_light" local="1.2 0 0 0 0.66 0 0 0 1 0 0 0"/>
    <geometry name="goal_done_back" model="selection" visible="0" color="1 0.65 1 0.6" local="0.63 0 0 0 0.95 0 0 0 1 0 0 0"/>
    <geometry name="goal_done_check" model="cup_passed" visible="0" local="0.8 0 0 0 0.8 0 0 0 1 98 0 -1"/>
    <text name="cur" model="box_counter" font_id="0" alignment="rc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 14 0 -1"/>
    <text name="slash" model="box_counter" font_id="0" alignment="cc" text="/" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 82 0 -1"/>
    <text name="need" model="box_counter" font_id="0" alignment="lc" text="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 150 0 -1"/>
    <text name="long_cur" model="box_counter" font_id="2" alignment="rc" text="0" visible="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 14 0 -1"/>
    <text name="long_slash" model="box_counter" font_id="2" alignment="cc" text="/" visible="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 82 0 -1"/>
    <text name="long_need" model="box_counter" font_id="2" alignment="lc" text="0" visible="0" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 150 0 -1"/>
    <object name="income" visible="0">
      <geometry name="icon" model="bld_income_1x1" local="0.6 0 0 0 0.6 0 0 0 1 -100 0 -1"/>
      <text name="name" model="box_counter" font_id="0" alignment="lc" text_id="task_income" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -22 0 -1"/>
    </object>
    <object name="raiting" visible="0">
      <geometry name="icon" model="bld_rating_1x1" local="0.6 0 0 0 0.6 0 0 0 1 -100 0 -1"/>
      <text name="name" model="box_counter" font_id="0" alignment="lc" text_id="task_raiting" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -22 0 -1"/>
    </object>
    <object name="tourists" visible="0">
      <geometry name="icon" model="icon_people" local="0.7 0 0 0 0.7 0 0 0 1 -100 0 -1"/>
      <text name="name" model="box_counter" font_id="0" alignment="lc" text_id="task_tourists" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -22 0 -1"/>
    </object>
    <object name="help" visible="0">
      <geometry name="icon" model="bld_help_1x1" local="0.6 0 0 0 0.6 0 0 0 1 -100 0 -1"/>
      <text name="name" model="box_counter" font_id="0" alignment="lc" text_id="task_help" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -22 0 -1"/>
    </object>
  </resource>
</scenes>
