#include "platform/Form.h"

TForm::TForm(const TCreateParams& Params) { CreateHandle(Params); }

TForm::~TForm() {
  ReleaseComponents();
  DestroyHandle();
}

void TForm::Release() {
  if (FReleased) return;
  FReleased = true;
  FormDestroy();
}

void TForm::ReleaseComponents() {
  Release();
  while (!FComponents.empty()) FComponents.pop_back();
}
