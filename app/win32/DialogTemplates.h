// The dialog templates of the resources (the frames; the controls are made in code).
#pragma once

#define IDD_OPTIONSFORM 110
#define IDD_ADDUSERPATHFORM 120
#define IDD_INFORMATIONFORM 130
#define IDD_PLUGINAPIFORM 140
#define IDD_ABOUTFORM 150
