#include "platform/input.h"
int main() { return 0; }
