#pragma once
// Linking q_plugin_resources registers the pieces packages are made of (the launcher, the
// libraries and the three players) in the main program's resources; package::fncTemplateProgram
// puts a template together from them.
