#pragma once

// The editor's graphs: the equaliser graph with its spectra, the compressor curve
// and the compressor's envelope history.
#include "ui/BandParameters.h"
#include "ui/CompCurve.h"
#include "ui/CompCurveGeometry.h"
#include "ui/CompHistory.h"
#include "ui/CompHistoryGeometry.h"
#include "ui/EqGraph.h"
#include "ui/EqGraphGeometry.h"
#include "ui/SpectrumAnalyser.h"
