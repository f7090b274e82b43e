/*
 * Runs the application object, whose result becomes the exit status.
 */
#include "app/velmora_app.h"

int main(int argc, char** argv) {
  CVelmoraApp app;
  return app.InitInstance(argc, argv);
}
