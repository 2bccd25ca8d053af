# The few passages of the help page that differ between the platforms: folder names, module
# files, sample paths and the file-manager entry. Help.htm.in takes them as @VARIABLES@, so each
# build's page speaks of its own system.
if(WIN32)
  set(FQ_HELP_DATABASES [=[DataBases\]=])
  set(FQ_HELP_MODULES [=[ModulesAPI\]=])
  set(FQ_HELP_MODULE_FILES [=[файлы <code>.dll</code>]=])
  set(FQ_HELP_HOME [=[C:\Users\u\]=])
  set(FQ_HELP_TERMINAL "командной строки")
  set(FQ_HELP_FILE_MANAGER "Проводника")
  set(FQ_HELP_SAME_ORDER "")
  set(FQ_HELP_MENU_NOTE [=[Проводника (см. <a href="#menu">раздел 10</a>)]=])
  set(FQ_HELP_MENU_ENTRIES [=[Пункт есть у всех файлов, папок и
дисков; программа записывает его в реестр Windows, в раздел <code>HKEY_CLASSES_ROOT</code>.</p>]=])
  set(FQ_HELP_MENU_REMOVED "пункт удаляется")
  set(FQ_HELP_EXCLUDE_CASE [=[не различается, а <code>/</code> и <code>\</code> — один и тот же
разделитель]=])
else()
  set(FQ_HELP_DATABASES "DataBases/")
  set(FQ_HELP_MODULES "ModulesAPI/")
  set(FQ_HELP_MODULE_FILES [=[файлы <code>.so</code> (в Windows — <code>.dll</code>)]=])
  set(FQ_HELP_HOME "/home/u/")
  set(FQ_HELP_TERMINAL "терминала")
  set(FQ_HELP_FILE_MANAGER "файлового менеджера")
  set(FQ_HELP_SAME_ORDER ", на Linux так же, как на Windows")
  set(FQ_HELP_MENU_NOTE [=[(в Linux — в меню
      файловых менеджеров, см. <a href="#menu">раздел 10</a>)]=])
  set(FQ_HELP_MENU_ENTRIES [=[В Windows пункт есть у всех файлов, папок и дисков. В Linux программа
создает в <code>~/.local/share</code> (или в <code>$XDG_DATA_HOME</code>):</p>
<ul>
  <li>пункт контекстного меню Dolphin (KDE): <code>kio/servicemenus/ferroquill-scan.desktop</code>
  и, для старых версий KDE, <code>kservices5/ServiceMenus/ferroquill-scan.desktop</code>;</li>
  <li>сценарий Nautilus (GNOME, «Файлы»): <code>nautilus/scripts/Сканировать в FerroQuill...</code>
  — он находится в подменю «Сценарии»; проверяется первый из выбранных объектов;</li>
  <li>значок программы в меню приложений: <code>applications/ferroquill.desktop</code>.</li>
</ul>]=])
  set(FQ_HELP_MENU_REMOVED "все эти пункты удаляются")
  set(FQ_HELP_EXCLUDE_CASE "различается, как в именах файлов Linux (в Windows — нет)")
endif()
