// The LV2 bundle as LV2 hosts read it: through lilv, the library most of them use.
#include <lilv/lilv.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
// The plug-in's URI as the bundle declares it; every parameter URI is built from it with a colon
// and the parameter ID.
constexpr const char* pluginUri = "https://brint.example/plugins/quorin47-channel";
// Prefix of the LV2 core vocabulary, joined to term names by lv2Uri and to the predicate strings
// the tests build.
constexpr const char* lv2 = "http://lv2plug.in/ns/lv2core#";

// Owns one lilv world loaded with the bundle, and the nodes made through node(). Each such node is
// kept and freed in the destructor before the world, so tests never free those nodes themselves.
// plugin stays nullptr when the bundle lacks the URI, which every test asserts before use.
struct Lilv
{
    // A default member initializer, so the world exists before the constructor body loads the
    // bundle into it.
    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
    std::vector<LilvNode*> nodes;

    Lilv()
    {
        // lilv expects a bundle URI to end in a slash, marking it as a directory.
        const auto bundle = std::string (QUORIN47_LV2_BUNDLE) + "/";
        auto* bundleNode = node (lilv_new_file_uri (world, nullptr, bundle.c_str()));
        lilv_world_load_bundle (world, bundleNode);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri (pluginUri));
        lilv_world_load_resource (world, uri (pluginUri)); // the plug-in's data file, not only the manifest
    }

    ~Lilv()
    {
        // Nodes are freed first, while the world they came from still exists.
        for (auto* n : nodes)
            lilv_node_free (n);
        lilv_world_free (world);
    }

    // Records n for freeing in the destructor and returns it, so calls can be nested inline.
    LilvNode* node (LilvNode* n) { return nodes.emplace_back (n); }
    LilvNode* uri (const std::string& text) { return node (lilv_new_uri (world, text.c_str())); }
    LilvNode* lv2Uri (const char* name) { return uri (std::string (lv2) + name); }

    // The one value of subject's property, or nullptr.
    LilvNode* get (const LilvNode* subject, const std::string& predicate)
    {
        return node (lilv_world_get (world, subject, uri (predicate), nullptr));
    }
};

std::string text (const LilvNode* n)
{
    // Turns a missing node into "(none)", so a failed lookup shows up in the test's message
    // instead of dereferencing null.
    return n == nullptr ? "(none)" : lilv_node_as_string (n);
}
} // namespace

TEST (Lv2Metadata, NameVendorAndVersion)
{
    Lilv lilv;
    ASSERT_NE (lilv.plugin, nullptr) << "no plug-in " << pluginUri << " in " << QUORIN47_LV2_BUNDLE;
    EXPECT_EQ (text (lilv.node (lilv_plugin_get_name (lilv.plugin))), "Quorin47 Channel");
    EXPECT_EQ (text (lilv.node (lilv_plugin_get_author_name (lilv.plugin))), "Brint");
    EXPECT_EQ (text (lilv.node (lilv_plugin_get_author_homepage (lilv.plugin))), "https://brint.example");
    // The minor version is looked up as a plain property of the plug-in's URI and read as an
    // integer.
    EXPECT_EQ (lilv_node_as_int (lilv.get (lilv_plugin_get_uri (lilv.plugin), std::string (lv2) + "minorVersion")), 3);
    // lilv_plugin_verify checks the loaded data for the properties a plug-in must declare, so this
    // fails on a malformed bundle.
    EXPECT_TRUE (lilv_plugin_verify (lilv.plugin));
}

// Stereo audio in and out, the atom ports that carry parameter changes, and the three control
// ports: latency out, free-wheeling and enabled (the host's bypass) in.
TEST (Lv2Metadata, Ports)
{
    Lilv lilv;
    ASSERT_NE (lilv.plugin, nullptr);
    auto* input = lilv.lv2Uri ("InputPort");
    auto* output = lilv.lv2Uri ("OutputPort");
    auto* audio = lilv.lv2Uri ("AudioPort");
    auto* control = lilv.lv2Uri ("ControlPort");
    auto* atom = lilv.uri ("http://lv2plug.in/ns/ext/atom#AtomPort");

    std::map<std::string, std::string> kinds;
    // Each port is classified by direction and by type, with anything unrecognised marked "?", and
    // keyed by its symbol. The map comparison therefore fails on any extra, missing or mistyped
    // port.
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (lilv.plugin); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (lilv.plugin, i);
        const auto is = [&] (const LilvNode* kind) { return lilv_port_is_a (lilv.plugin, port, kind); };
        const std::string direction = is (input) ? "in" : (is (output) ? "out" : "?");
        const std::string type = is (audio) ? "audio" : (is (control) ? "control" : (is (atom) ? "atom" : "?"));
        kinds[lilv_node_as_string (lilv_port_get_symbol (lilv.plugin, port))] = type + " " + direction;
    }
    const std::map<std::string, std::string> expected{
        { "audio_in_1", "audio in" },
        { "audio_in_2", "audio in" },
        { "audio_out_1", "audio out" },
        { "audio_out_2", "audio out" },
        { "in", "atom in" },
        { "out", "atom out" },
        { "latency", "control out" },
        { "freeWheeling", "control in" },
        { "enabled", "control in" },
    };
    EXPECT_EQ (kinds, expected);

    EXPECT_TRUE (lilv_plugin_has_latency (lilv.plugin));
    // The port lilv designates for latency must be the one with the symbol latency.
    const auto latencyIndex = lilv_plugin_get_latency_port_index (lilv.plugin);
    EXPECT_EQ (text (lilv_port_get_symbol (lilv.plugin, lilv_plugin_get_port_by_index (lilv.plugin, latencyIndex))),
               "latency");
    // The host's bypass is found among input ports by the enabled designation rather than by
    // symbol; its symbol is checked afterwards.
    const auto* enabled = lilv_plugin_get_port_by_designation (lilv.plugin, input, lilv.lv2Uri ("enabled"));
    ASSERT_NE (enabled, nullptr);
    EXPECT_EQ (text (lilv_port_get_symbol (lilv.plugin, enabled)), "enabled");

    EXPECT_TRUE (lilv_plugin_has_extension_data (lilv.plugin, lilv.uri ("http://lv2plug.in/ns/ext/state#interface")));
}

// The three parameters with their ranges and defaults, the operating level with its choices.
TEST (Lv2Metadata, Parameters)
{
    Lilv lilv;
    ASSERT_NE (lilv.plugin, nullptr);
    auto* writable = lilv.uri ("http://lv2plug.in/ns/ext/patch#writable");
    // Every patch:writable object of the plug-in counts as a parameter. The list is sorted so the
    // comparison does not depend on the order lilv returns.
    auto* parameters = lilv_world_find_nodes (lilv.world, lilv_plugin_get_uri (lilv.plugin), writable, nullptr);
    std::vector<std::string> found;
    LILV_FOREACH (nodes, i, parameters)
    found.push_back (lilv_node_as_uri (lilv_nodes_get (parameters, i)));
    // This collection did not pass through node(), so it is freed here.
    lilv_nodes_free (parameters);
    std::sort (found.begin(), found.end());
    const std::string base = std::string (pluginUri) + ":";
    EXPECT_EQ (found, (std::vector<std::string>{ base + "dnaAmount", base + "drive", base + "referenceLevel" }));

    struct Expected
    {
        const char* id;
        const char* label;
        float minimum, maximum, defaultValue;
    };
    for (const auto& e : { Expected{ "drive", "Drive", -12.0f, 12.0f, 0.0f },
                           Expected{ "referenceLevel", "Operating Level", 0.0f, 2.0f, 1.0f },
                           Expected{ "dnaAmount", "Channel DNA", 0.0f, 100.0f, 35.0f } })
    {
        SCOPED_TRACE (e.id);
        auto* parameter = lilv.uri (base + e.id);
        EXPECT_EQ (text (lilv.get (parameter, "http://www.w3.org/2000/01/rdf-schema#label")), e.label);
        // Exact float equality works here because every expected bound and default is a whole
        // number.
        EXPECT_EQ (lilv_node_as_float (lilv.get (parameter, std::string (lv2) + "minimum")), e.minimum);
        EXPECT_EQ (lilv_node_as_float (lilv.get (parameter, std::string (lv2) + "maximum")), e.maximum);
        EXPECT_EQ (lilv_node_as_float (lilv.get (parameter, std::string (lv2) + "default")), e.defaultValue);
    }

    // The operating level is a choice. lilv hands out no blank nodes, so its choices (scale
    // points) are read from the Turtle text itself.
    EXPECT_TRUE (lilv_world_ask (lilv.world, lilv.uri (base + "referenceLevel"), lilv.lv2Uri ("portProperty"),
                                 lilv.lv2Uri ("enumeration")));
    // Read from dsp.ttl in the bundle directly. If the file is missing, turtle is empty and the
    // find below fails the assertion.
    std::ifstream in (std::string (QUORIN47_LV2_BUNDLE) + "/dsp.ttl");
    const std::string turtle{ std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
    const auto start = turtle.find ("plug:referenceLevel\n");
    ASSERT_NE (start, std::string::npos);
    // The block runs from the parameter's subject line to the first "] ." after it, which the code
    // takes as the end of its description. Its labels are the parameter's own label followed by
    // each choice's.
    const auto block = turtle.substr (start, turtle.find ("] .", start) - start);
    std::vector<std::string> labels;
    // 12 is the length of rdfs:label plus the space and the opening quote, so each label runs from
    // there to the next quote; for example, rdfs:label "-18 dBFS" yields -18 dBFS.
    for (auto at = block.find ("rdfs:label \""); at != std::string::npos; at = block.find ("rdfs:label \"", at + 1))
        labels.push_back (block.substr (at + 12, block.find ('"', at + 12) - at - 12));
    EXPECT_EQ (labels, (std::vector<std::string>{ "Operating Level", "-20 dBFS", "-18 dBFS", "-16 dBFS" }));
    // Each choice value 0, 1 and 2 must appear, matching the range of 0 to 2 checked above; which
    // value goes with which label is not checked.
    for (const char* value : { "rdf:value 0 ;", "rdf:value 1 ;", "rdf:value 2 ;" })
        EXPECT_NE (block.find (value), std::string::npos) << value;
}
