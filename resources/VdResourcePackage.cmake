# Builds a resource package (rcc --binary) from a folder of text sources laid out as
#   strings/*.txt     id<TAB>text, one string a line (\n, \t and \\ escaped)
#   dialogs/<id>.ui   dialog layouts, every control's objectName its numeric id
#   menus/<id>.menu   menus, menus/<id>.bar toolbars (the description language of menu_description.h)
#   images/<id>.svg   pictures; what the SVG leaves transparent becomes magenta 0xFF00FF
#   icons/<id>.svg    icons, rendered at 16 and 32 pixels
#   animations/<id>.svg  frame strips (root attributes data-frames, data-delay), made GIF
# Adding a file to a folder adds it to the package; nothing else needs to change.
# Renders every SVG of a folder with the tool's `kind` command into <kind>/<id>.<ext> of the package.
macro(_vd_render_folder folder kind ext)
  file(GLOB _svgs CONFIGURE_DEPENDS ${folder}/*.svg)
  foreach(svg IN LISTS _svgs)
    get_filename_component(id ${svg} NAME_WE)
    add_custom_command(OUTPUT ${gen}/${kind}/${id}.${ext}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}/${kind}
      COMMAND ${tool} ${kind} ${gen}/${kind}/${id}.${ext} ${svg}
      DEPENDS vdresgen ${svg} VERBATIM)
    list(APPEND entries ${kind}/${id}.${ext}=${gen}/${kind}/${id}.${ext})
    list(APPEND outputs ${gen}/${kind}/${id}.${ext})
  endforeach()
endmacro()

function(vd_resource_package target source_dir output)
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(tool $<TARGET_FILE:vdresgen>)
  set(entries)
  set(outputs)

  file(GLOB string_tables CONFIGURE_DEPENDS ${source_dir}/strings/*.txt)
  list(SORT string_tables)
  add_custom_command(OUTPUT ${gen}/strings.dat
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}
    COMMAND ${tool} strings ${gen}/strings.dat ${string_tables}
    DEPENDS vdresgen ${string_tables} VERBATIM)
  list(APPEND entries strings.dat=${gen}/strings.dat)
  list(APPEND outputs ${gen}/strings.dat)

  file(GLOB dialogs CONFIGURE_DEPENDS ${source_dir}/dialogs/*.ui)
  foreach(ui IN LISTS dialogs)
    get_filename_component(name ${ui} NAME)
    list(APPEND entries dialog/${name}=${ui})
  endforeach()
  file(GLOB menus CONFIGURE_DEPENDS ${source_dir}/menus/*.menu ${source_dir}/menus/*.bar)
  foreach(menu IN LISTS menus)
    get_filename_component(name ${menu} NAME)
    list(APPEND entries menu/${name}=${menu})
  endforeach()

  _vd_render_folder(${source_dir}/images image png)

  file(GLOB icons CONFIGURE_DEPENDS ${source_dir}/icons/*.svg)
  foreach(svg IN LISTS icons)
    get_filename_component(id ${svg} NAME_WE)
    foreach(size 16 32)
      add_custom_command(OUTPUT ${gen}/icon/${id}_${size}.png
        COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}/icon
        COMMAND ${tool} icon ${gen}/icon/${id}_${size}.png ${size} ${svg}
        DEPENDS vdresgen ${svg} VERBATIM)
      list(APPEND entries icon/${id}_${size}.png=${gen}/icon/${id}_${size}.png)
      list(APPEND outputs ${gen}/icon/${id}_${size}.png)
    endforeach()
  endforeach()

  _vd_render_folder(${source_dir}/animations movie gif)

  add_custom_command(OUTPUT ${gen}/package.qrc
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}
    COMMAND ${tool} qrc ${gen}/package.qrc ${entries}
    DEPENDS vdresgen ${dialogs} ${menus} ${outputs} VERBATIM)
  add_custom_command(OUTPUT ${output}
    COMMAND Qt6::rcc --binary -o ${output} ${gen}/package.qrc
    DEPENDS ${gen}/package.qrc ${outputs} ${dialogs} ${menus} VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
