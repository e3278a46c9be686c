#pragma once
// Connects the foundation's widget-free reporters to windows: trapped errors open the error report
// window, and the messages of the foundation logic become message boxes of the dialog service.
// The program calls it once at start, before anything can be reported.
void subInstallMessageSinks();
