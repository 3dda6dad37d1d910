// The operations of each file of exports, from which the table that KpatUnpackInquire gives is built.
#pragma once

#include <vector>

#include "api/frame/operation.h"

namespace kov::pat {

using Operations = std::vector<Operation>;

Operations ModelOperations();
Operations AutoModelOperations();
Operations ResultOperations();
Operations SettingOperations();
Operations AngleSettingOperations();
Operations InquiryOperations();
Operations FindOperations();
Operations DrawOperations();
Operations StreamOperations();

}  // namespace kov::pat
