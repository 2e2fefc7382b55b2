#pragma once

// The smart correction layer: record, report, stored form, merge and hand-off.
#include "dsp/SmartBand.h"
#include "smart/CorrectionHandoff.h"
#include "smart/CorrectionReport.h"
#include "smart/SmartCorrection.h"
#include "smart/SmartCorrectionXml.h"
