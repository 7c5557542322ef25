<?xml version="1.0" encoding="UTF-8"?>
<!-- The game frame around the menus: the transition shadow, the logo chain and the loading screen.
     A logo's "working" clip does not loop: when it ends the logo leaves by itself. -->
<scenes>
  <resource name="shadow" type="scene_resource">
    <geometry name="shade" model="shade_quad" motion="shade" local="1 0 0 0 1 0 0 0 1 512 384 -50" color="0 0 0 0">
      <add_motion name="appear" first="0" last="10" length="0.3"/>
      <add_motion name="disappear" first="20" last="30" length="0.3"/>
    </geometry>
  </resource>

  <resource name="kestrow_logo" type="scene_resource">
    <geometry name="logo" model="logo_kestrow" motion="fade" local="1 0 0 0 1 0 0 0 1 512 384 0" color="0 1 1 1">
      <add_motion name="appear" first="0" last="10" length="0.6"/>
      <add_motion name="working" first="10" last="20" length="1.6"/>
      <add_motion name="disappear" first="20" last="30" length="0.6"/>
    </geometry>
  </resource>

  <resource name="miravel_logo" type="scene_resource">
    <geometry name="logo" model="logo_miravel" motion="fade" local="1 0 0 0 1 0 0 0 1 512 384 0" color="0 1 1 1">
      <add_motion name="appear" first="0" last="10" length="0.6"/>
      <add_motion name="working" first="10" last="20" length="1.6"/>
      <add_motion name="disappear" first="20" last="30" length="0.6"/>
    </geometry>
  </resource>

  <resource name="miravel_logo_splash" type="scene_resource">
    <geometry name="logo" model="logo_splash" motion="fade" local="1 0 0 0 1 0 0 0 1 512 384 0" color="0 1 1 1">
      <add_motion name="appear" first="0" last="10" length="0.6"/>
      <add_motion name="working" first="10" last="20" length="1.6"/>
      <add_motion name="disappear" first="20" last="30" length="0.6"/>
    </geometry>
  </resource>

  <resource name="portal_logo" type="scene_resource">
    <geometry name="logo" model="logo_portal" motion="fade" local="1 0 0 0 1 0 0 0 1 512 384 0" color="0 1 1 1">
      <add_motion name="appear" first="0" last="10" length="0.6"/>
      <add_motion name="working" first="10" last="20" length="1.6"/>
      <add_motion name="disappear" first="20" last="30" length="0.6"/>
    </geometry>
  </resource>

  <!-- The loading bar's fill grows with the clip "loading", which the loading screen holds at the progress
       the loading thread has reached; the motion keeps the fill's left end at (264, 150). -->
  <resource name="game_loading" type="scene_resource">
    <geometry name="background" model="background" local="1 0 0 0 1 0 0 0 1 512 384 20"/>
    <geometry name="title" model="title_banner" local="1 0 0 0 1 0 0 0 1 512 560 5"/>
    <geometry name="panel" model="panel_loading" motion="fade" local="1 0 0 0 1 0 0 0 1 512 160 2">
      <add_motion name="appear" first="0" last="10" length="0.3"/>
      <add_motion name="disappear" first="20" last="30" length="0.3"/>
      <text name="text" model="box_label" font_id="1" alignment="cc" text_id="loading" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 0 38 -3"/>
    </geometry>
    <geometry name="frame" model="loading_frame" local="1 0 0 0 1 0 0 0 1 512 150 1"/>
    <geometry name="fill" model="loading_fill" motion="bar_grow" local="1 0 0 0 1 0 0 0 1 264 150 0">
      <add_motion name="loading" first="0" last="100" length="3"/>
    </geometry>
  </resource>
</scenes>
