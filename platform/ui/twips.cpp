/*
 * Converts each of the four values separately, each rounded to the nearest pixel.
 */
#include "platform/ui/twips.h"

QRect Twips::toPixels(int left, int top, int width, int height)
{
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}
