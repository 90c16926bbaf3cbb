// The application: a frame window with a menu from which the bakery's screens start.
// It takes no arguments and keeps its tables in the directory it is started in, or on the
// database server that LURM_DATABASE or the settings name.

#include "app/app.h"

int main(int argc, char** argv) {
    return lurm::runApplication(argc, argv);
}
