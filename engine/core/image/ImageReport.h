#pragma once

// Hands the text of an exception caught at one of the image exports to the error catcher.
void ReportImageFailure(const wchar_t* operation, const char* what);
