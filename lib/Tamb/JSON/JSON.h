#pragma once

// Everything of the JSON library in one include.
#include "Tamb/JSON/JArray.h"
#include "Tamb/JSON/JBoolean.h"
#include "Tamb/JSON/JFloat.h"
#include "Tamb/JSON/JInteger.h"
#include "Tamb/JSON/JObject.h"
#include "Tamb/JSON/JString.h"
#include "Tamb/JSON/JValue.h"
#include "Tamb/JSON/JsonEscape.h"
#include "Tamb/JSON/JsonException.h"
#include "Tamb/JSON/JsonFile.h"
#include "Tamb/JSON/JsonParser.h"
#include "Tamb/JSON/JsonStrings.h"
