#include "platform/Form.h"

TForm::TForm(const TCreateParams& Params) { CreateHandle(Params); }

TForm::~TForm() {
  ReleaseComponents();
  DestroyHandle();
}

void TForm::ReleaseComponents() {
  if (FReleased) return;
  FReleased = true;
  FormDestroy();
  while (!FComponents.empty()) FComponents.pop_back();
}
