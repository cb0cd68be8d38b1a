#include "PuntoTracciato.h"

void PuntoTracciato::setVal(int xVal, int yVal, int limiteSxVal, int limiteDxVal, int frameNumVal)
{
    x = xVal;
    y = yVal;
    limiteSx = limiteSxVal;
    limiteDx = limiteDxVal;
    frameNum = frameNumVal;
    erroreSx = xVal - limiteSxVal;
    dimensioneSasso = limiteDxVal - limiteSxVal;
    // Single precision, as stored; a zero width gives an infinity or NaN, which
    // the run's cleaning removes before plotting.
    distanzaRelativa =
        correzione - static_cast<float>(erroreSx) / static_cast<float>(dimensioneSasso);
}

void PuntoTracciato::setValNoBestPoint(bool noBestPointVal)
{
    noBestPoint = noBestPointVal;
}
