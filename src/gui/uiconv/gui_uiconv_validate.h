// Input validators of the definition dialogs. Each shows the first violation on the window's
// message line (which may be null) and returns false, or returns true. The offending text is shown
// shortened by TruncateString.
#pragma once

class UIConv_ErrorLine_c;

bool GUI_ValidateObjectName(UIConv_ErrorLine_c* line, const char* name, bool allowDot = false);
bool GUI_ValidateObjectNameLength(UIConv_ErrorLine_c* line, const char* name);
bool GUI_ValidateNodeName(UIConv_ErrorLine_c* line, const char* name);
bool GUI_ValidateProcessName(UIConv_ErrorLine_c* line, const char* name);
bool GUI_ValidateDescription(UIConv_ErrorLine_c* line, const char* text);
bool GUI_ValidateCmdLine(UIConv_ErrorLine_c* line, const char* text);
bool GUI_ValidateCmdLineWithNoPath(UIConv_ErrorLine_c* line, const char* text);
// White space is refused only when the domain has no NT nodes.
bool GUI_ValidatePath(UIConv_ErrorLine_c* line, const char* path, bool domainHasNT);
bool GUI_ValidateEnvVarName(UIConv_ErrorLine_c* line, const char* name);
bool GUI_ValidateEnvVarValue(UIConv_ErrorLine_c* line, const char* value);
bool GUI_ValidateAttrValue(UIConv_ErrorLine_c* line, const char* value);
bool GUI_ValidateServiceName(UIConv_ErrorLine_c* line, const char* name);
bool GUI_ValidateStartupParams(UIConv_ErrorLine_c* line, const char* text);
bool GUI_ValidateNumericString(UIConv_ErrorLine_c* line, const char* text);
bool GUI_ValidateRealNumericString(UIConv_ErrorLine_c* line, const char* text);
bool GUI_ValidateNoQuotes(UIConv_ErrorLine_c* line, const char* text);
// A field whose record holds at most max characters and has no validator of its own:
// "<what> \"%s\" longer than %d characters".
bool GUI_ValidateLength(UIConv_ErrorLine_c* line, const char* what, const char* text, int max);
