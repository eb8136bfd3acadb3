#include "pageinput.h"
