#pragma once

// The smart correction layer: record, report, stored form, merge and hand-off.
#include "smart/CorrectionHandoff.h"
#include "smart/CorrectionReport.h"
#include "smart/SmartBand.h"
#include "smart/SmartCorrection.h"
#include "smart/SmartCorrectionXml.h"
