tessel_plugin(mixfit SOURCES ${CMAKE_CURRENT_LIST_DIR}/mixfit_entry.cpp LAYERS layer_linalg rhc_posfit rhc_mixfit ALIASES ${ALIASES_SOLVER})
