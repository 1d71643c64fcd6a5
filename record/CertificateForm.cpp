#include "CertificateForm.h"

namespace {
CertificateForm* g_form = nullptr;
}

CertificateForm* certificateForm() {
    return g_form;
}

void setCertificateForm(CertificateForm* form) {
    g_form = form;
}
