// zemr: the command-line host of the model-handling libraries.
#include <cli/Program.h>

int main(int argc, char** argv) {
    return zemrcli::RunZemr(argc, argv);
}
