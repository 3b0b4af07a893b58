#pragma once

namespace zemrcli {

// Runs zemr with the program's arguments (argv[0] its name) and returns its exit status:
// the command's, or 1 when its results did not all reach standard output.
int RunZemr(int argc, char** argv);

} // namespace zemrcli
