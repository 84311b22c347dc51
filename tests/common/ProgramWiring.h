// The program's own start-up wiring for tests that open forms by name or through the menus.
#pragma once

namespace vtest {

// Registers every subsystem's forms and procedures as main does, with the first start's about
// box standing in as a dialog that closes at once.
void wireProgram();

} // namespace vtest
