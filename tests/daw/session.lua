-- Drives a headless Ardour session for the DAW test: ardour7-lua session.lua COMMAND DIR NAME ...
-- Prints one "key value..." line per fact the test reads back.
--   tracks SECONDS TRACK...           stereo tracks, each holding a region of session-native sources
--   insert TRACK TYPE V0 V1 V2        the plug-in on the track, its three parameters (0..1) set
--   params TRACK                      the plug-in's parameters as the session holds them
--   render TRACK LABEL SAMPLES [deactivate|bypass]
--                                     a render through the plug-in, latency compensated
-- Every command but render saves the session.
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

local function print_params (insert)
    local plugin = insert:plugin (0)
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
    for i = 0, 2 do
        ARDOUR.LuaAPI.set_plugin_insert_param (insert, i, tonumber (arg[6 + i]))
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
end
close_session ()
