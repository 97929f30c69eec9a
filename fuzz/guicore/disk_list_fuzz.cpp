// The shared disk tool's listing over arbitrary text: every disk read is a valid disk name, and
// the command built from it names exactly that disk.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui_datasource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str(); // up to the first NUL, as the reply's text
    std::vector<GUI_DiskEntry> disks;
    int bad = 0;
    const bool ok = GUI_ParseDiskList(text.c_str(), &disks, &bad);
    if (!ok && (!disks.empty() || bad <= 0)) abort();
    for (const GUI_DiskEntry& d : disks) {
        if (!GUI_SharedDiskNameIsValid(d.disk)) abort();
        const std::string cmd = GUI_SharedDiskCommand(true, d.disk);
        if (cmd.size() < d.disk.size() || cmd.compare(cmd.size() - d.disk.size(), d.disk.size(), d.disk) != 0)
            abort();
    }
    return 0;
}
