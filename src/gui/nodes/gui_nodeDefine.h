// The node definition dialog: defines a new node (OK, or Apply to define several in a row) or
// modifies the attributes of an existing one. At most one define and one modify dialog are open.
#pragma once

#include <QPointer>

#include "gui_attr_subord.h"
#include "gui_uiconv_field.h"
#include "gui_zem_conven.h"
#include "tk_window.h"

class gui_DefModNodeBox_Common_c : public tk_Window {
public:
    // Shows the open dialog of that type (turned to node when modifying another one) or a new one.
    // Modify: null (after a message on the main window's line) when the node cannot be read.
    static gui_DefModNodeBox_Common_c* ExternalOpen(int defModType, const char* node);
    static gui_DefModBoxInstPair_c& Pair();

    gui_DefModNodeBox_Common_c(int defModType, const nm_nodeDef* def, const char* node);
    ~gui_DefModNodeBox_Common_c() override;

    int Event(const tk_Event& ev) override;

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    const gui_AttrList& Attrs() const { return attrs_; }
    gui_Attr_SubordBox_c* AttrBox() const { return attrBox_; }
    // Defines or modifies from the fields; true when the agent accepted it.
    bool Save();

private:
    void OpenAttributes();

    int type_;
    nm_nodeDef base_{}; // modify: the definition as read, its variable parts cleared
    UIConv_ErrorLine_c errLine_;
    QObject* nameField_ = nullptr;
    gui_AttrList attrs_;
    QPointer<gui_Attr_SubordBox_c> attrBox_;
};
