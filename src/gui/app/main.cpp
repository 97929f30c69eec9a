// zrconsole (and zlmconsole, the same program under the second brand's name).
#include "gui_app.h"

int main(int argc, char** argv) {
    return GUI_Main(argc, argv);
}
