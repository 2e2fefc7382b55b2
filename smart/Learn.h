#pragma once

// Learn: the capture worker, its status and the proposals built from a capture.
#include "smart/LearnEngine.h"
#include "smart/LearnStatus.h"
#include "smart/Recommendation.h"
#include "smart/RecommendationRules.h"
#include "smart/ReportText.h"
