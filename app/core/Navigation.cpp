/*
 * Supplies the navigation panel's contents as one constant table of titled sections, each with its
 * items in display order, built at the first call and shared by reference afterwards. Its area
 * items carry the same commands and image numbers as those in PathMenuItems, so a change to one
 * belongs in both.
 */
#include "Navigation.h"

#include "ImageIndex.h"

namespace fq::app {

const std::vector<TNavSection>& NavigationSections() {
  using enum TCommand;
  static const std::vector<TNavSection> Sections = {
      {"Область сканирования",
       "AreasGroup",
       {{3, "Добавить область...", "AddAreaItem", AddArea},
        {1, "Удалить область", "DeleteAreaItem", DeleteArea},
        {2, "Обновить список", "RefreshAreasItem", RefreshAreas}}},
      {"Сервис",
       "ServiceGroup",
       {{6, "Область сканирования", "ScanShowBTN", ShowScanAreas},
        {5, "Отчет", "ReportShowBTN", ShowReport},
        {10, "Настройка", "OptionsShowBTN", ShowOptions},
        {mnuQuarantine, "Карантин", "QuarantineShowBTN", ShowQuarantine}}},
      {"Справка",
       "HelpGroup",
       {{8, "Помощь", "HelpBTN", Help}, {9, "О программе", "AboutBTN", About}}},
  };
  return Sections;
}

}  // namespace fq::app
