/*
 * A switch maps each known number to a static literal.
 */
#include "res/strings.h"

const char* LoadResString(int id) {
  switch (id) {
    case IDS_ABOUTBOX:
      return "关于 Velmora(&A)...";
    default:
      return "";
  }
}
