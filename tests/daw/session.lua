-- Drives a headless Ardour session for the DAW test: ardour7-lua session.lua COMMAND DIR NAME ...
-- Prints one "key value..." line per fact the test reads back.
--   tracks SECONDS TRACK...           stereo tracks, each holding a region of session-native sources
--   insert TRACK TYPE V0 V1 V2        the plug-in (VST3 or LV2) on the track, its three parameters
--                                     set (VST3: 0..1 values; LV2: plain values of its properties)
--   params TRACK                      the plug-in's parameters as the session holds them
--   render TRACK LABEL SAMPLES [deactivate|bypass]
--                                     a render through the plug-in, latency compensated, then
--                                     the parameters
-- Every command saves the session.
local command, dir, name = arg[1], arg[2], arg[3]
local session = load_session (dir, name)
assert (session, "cannot load the session")

local function plugin_on (track)
    local processor = track:nth_plugin (0)
    assert (not processor:isnil (), "no plug-in on " .. track:name ())
    return processor, processor:to_insert ()
end

local function track_named (track_name)
    local route = session:route_by_name (track_name)
    assert (not route:isnil (), "no track " .. track_name)
    return route:to_track ()
end

local function print_sources (key, region)
    local audio = region:to_audioregion ()
    for c = 0, audio:n_channels () - 1 do
        print (key, audio:source (c):to_filesource ():path ())
    end
end

-- A JUCE LV2's parameters are LV2 properties, which Ardour keeps as property controls.
local function lv2_properties (insert)
    local automatable = insert:to_automatable ()
    local found = {}
    for parameter in automatable:all_automatable_params ():iter () do
        local control = automatable:automation_control (parameter, false)
        -- Ardour 7's Lua has no name for the property automation type; the controls' names tell.
        if not control:isnil () and control:name ():find ("^property%-") then
            found[#found + 1] = control
        end
    end
    return found
end

local function print_params (insert)
    local plugin = insert:plugin (0)
    if plugin:get_info ().type == ARDOUR.PluginType.LV2 then
        for _, control in ipairs (lv2_properties (insert)) do
            print ("param", control:name (), string.format ("%.9g", control:get_value ()))
        end
        return
    end
    for i = 0, plugin:parameter_count () - 1 do
        local value = ARDOUR.LuaAPI.get_plugin_insert_param (insert, i, false)
        print ("param", i, plugin:parameter_label (i), string.format ("%.9g", value))
    end
end

if command == "tracks" then
    local seconds = tonumber (arg[4])
    for i = 5, #arg do
        local list = session:new_audio_track (2, 2, nil, 1, arg[i], ARDOUR.PresentationInfo.max_order,
                                              ARDOUR.TrackMode.Normal, true)
        local track = list:front ()
        -- Bouncing the empty track makes a region with sources in the session's own format; the
        -- test writes its signal into those files.
        local region = track:bounce_range (0, math.floor (seconds * session:nominal_sample_rate ()),
                                           ARDOUR.InterThreadInfo (), track:main_outs (), false, arg[i] .. "-source")
        track:playlist ():add_region (region, Temporal.timepos_t (0), 1, false, 0, 0)
        print ("track", arg[i])
        print_sources ("source", region)
    end
    session:save_state ("", false, false, false, false, false)
elseif command == "insert" then
    local track = track_named (arg[4])
    local types = { VST3 = ARDOUR.PluginType.VST3, LV2 = ARDOUR.PluginType.LV2 }
    local processor = ARDOUR.LuaAPI.new_plugin (session, "Quorin47 Channel", types[arg[5]], "")
    assert (not processor:isnil (), "the plug-in was not found")
    assert (track:add_processor_by_index (processor, 0, nil, true) == 0, "cannot insert the plug-in")
    local insert = processor:to_insert ()
    if arg[5] == "LV2" then
        for i, control in ipairs (lv2_properties (insert)) do
            control:set_value (tonumber (arg[5 + i]), PBD.GroupControlDisposition.NoGroup)
        end
        -- Property values reach an LV2 while it runs, and headless Ardour runs plug-ins only to
        -- bounce: a short one delivers them before the plug-in's state is saved.
        track:bounce_range (0, 4800, ARDOUR.InterThreadInfo (), processor, true, "deliver")
    else
        for i = 0, 2 do
            ARDOUR.LuaAPI.set_plugin_insert_param (insert, i, tonumber (arg[6 + i]))
        end
    end
    print_params (insert)
    session:save_state ("", false, false, false, false, false)
elseif command == "params" then
    local _, insert = plugin_on (track_named (arg[4]))
    print_params (insert)
elseif command == "render" then
    local track = track_named (arg[4])
    local processor, insert = plugin_on (track)
    if arg[7] == "deactivate" then
        processor:deactivate ()
    elseif arg[7] == "bypass" then
        ARDOUR.LuaAPI.set_plugin_insert_param (insert, 3, 1)
    end
    print ("active", processor:active () and 1 or 0)
    print ("latency", processor:signal_latency ())
    local rendered = track:bounce_range (0, tonumber (arg[6]), ARDOUR.InterThreadInfo (), processor, true, arg[5])
    print_sources ("render", rendered)
    -- An LV2 takes values and tells the host of restored ones while it runs: read them after it ran,
    -- and save what it now holds.
    print_params (insert)
    session:save_state ("", false, false, false, false, false)
end
close_session ()
