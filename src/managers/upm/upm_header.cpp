/*
 * Fills a message header in place with the current protocol version and the caller's component,
 * request and body length.
 */
#include "upm_records.h"

#include <cstring>

void UPM_setMessageHeader(UPM_msgHdr* hdr, int32_t length, int32_t component, int32_t request) {
    hdr->msgKind[0] = 1;
    hdr->majorVersion = UPM_PROTOCOL_MAJOR;
    hdr->minorVersion = UPM_PROTOCOL_MINOR;
    hdr->component = component;
    hdr->request = request;
    hdr->length = length;
}
