#pragma once

#include "win/w.h"
