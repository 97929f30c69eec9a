// The gallery's sub-boxes of the definition dialogs: attributes (a dialog's own list and the
// domain's live ones), environment variables and the node scope.
#include "gui_gallery.h"

#include <cstring>

#include "gui_attr_subord.h"
#include "gui_envvar_subord.h"
#include "gui_nodescope.h"

// Opens the attribute box with its labels set here and two sample attributes so the list has rows
// to show.
GUI_GALLERY_ENTRY(attributes, "Attributes of a definition", "BID_ATTR_SUBORD") {
    gui_AttrBoxText text;
    text.title = QStringLiteral("Define Node Attributes");
    text.noun = QStringLiteral("Attribute");
    text.listTitle = QStringLiteral("Node Attributes");
    text.setButton = QStringLiteral("Set Attribute In List");
    text.deleteButton = QStringLiteral("Delete Attribute");
    const gui_AttrList attrs{GUI_MakeAttr(QStringLiteral("rack"), QStringLiteral("B4")),
                             GUI_MakeAttr(QStringLiteral("zr_Trace"), QStringLiteral("on"))};
    return g.Window(gui_Attr_SubordBox_c::Open(nullptr, text, attrs, nullptr, false, {}));
}

// The id is zero-initialised and strncpy copies at most size minus one bytes, so the node name
// keeps its terminator.
GUI_GALLERY_ENTRY(attributes_global, "Attributes of the node alpha (live)", "BID_ATTR_GLOBAL") {
    atm_attrObjId obj{};
    obj.kind = 0;
    strncpy(obj.node.name, "alpha", sizeof obj.node.name - 1);
    return g.Window(gui_attr_globalBox_c::ExternalOpen(obj));
}

// Two sample variables give the box's list rows to show.
GUI_GALLERY_ENTRY(environment, "Environment variables", "BID_ENVVAR_SUBORD") {
    const gui_EnvVarList vars{GUI_MakeEnvVar(QStringLiteral("PGDATA"), QStringLiteral("/srv/pg/data")),
                              GUI_MakeEnvVar(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"))};
    return g.Window(
        gui_EnvVar_SubordBox2_c::Open(nullptr, QStringLiteral("Environment Variables"), vars, {}));
}

// The scope is opened with two node names.
GUI_GALLERY_ENTRY(node_scope, "Node scope", "BID_NDSCOPE_SUBORD") {
    return g.Window(
        gui_NodeScope_SubordBox_c::Open(nullptr, {QStringLiteral("alpha"), QStringLiteral("bravo")}, {}));
}
